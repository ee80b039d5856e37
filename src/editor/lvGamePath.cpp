// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvGamePath.h"

using namespace Qt::StringLiterals;

namespace editor {

QString gameFilePath(const QString& documentPath) {
    const qsizetype nameStart = documentPath.lastIndexOf(u'/') + 1;
    const qsizetype extensionStart = documentPath.lastIndexOf(u'.');
    // A dot before the last "/" does not count: "/a.b/c" has nameStart 5 and its last dot at 2, so
    // the result is "/a.b/c.gam", while "/x/y.qsp" gives "/x/y.gam".
    const qsizetype stemEnd = extensionStart >= nameStart ? extensionStart : documentPath.size();
    return documentPath.left(stemEnd) + u".gam"_s;
}

} // namespace editor
