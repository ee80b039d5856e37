// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "syntax/SynUniEngine.h"

// The QSP colouring rules: code with its five keyword groups, strings with their
// "<<...>>" insertions, comments and location headers. The rules are built and
// prepared once, when the highlighter is created.
class TQSPHighlighter : public syntax::SynUniSyn {
public:
    TQSPHighlighter();
};
