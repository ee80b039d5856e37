// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "platform/base/Exception.h"
#include "xi/XIComponents.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"

#include <cmath>
#include <type_traits>
#include <variant>
#include <vector>

// A settings description read, built, laid out, loaded and saved as the options dialog
// does it, offscreen. Whatever the description, it either fails with one of the program's
// exceptions or gives an interface whose saved values survive a load and a second save.
using namespace Qt::StringLiterals;

namespace {

bool sameValue(const xi::StorageValue& a, const xi::StorageValue& b) {
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x) && std::isnan(*y))
        return true;
    return a == b;
}

// The values written: a read of a key never written adds an empty item, which is no value.
std::vector<const TxiMemStorageItem*> writtenItems(const TxiMemoryStorage& storage) {
    std::vector<const TxiMemStorageItem*> items;
    for (const TxiMemStorageItem& item : storage.Items()) {
        if (!std::holds_alternative<std::monostate>(item.Value))
            items.push_back(&item);
    }
    return items;
}

QString valueText(const xi::StorageValue& value) {
    return std::visit(
        [](const auto& held) -> QString {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, QString>)
                return u'"' + fuzz::visible(held) + u'"';
            else if constexpr (std::is_same_v<Held, bool>)
                return held ? u"true"_s : u"false"_s;
            else if constexpr (std::is_same_v<Held, xi::DateTimeValue>)
                return u"days "_s + QString::number(held.days, 'g', 17);
            else if constexpr (std::is_arithmetic_v<Held>)
                return QString::number(held, 'g', 17);
            else
                return u"none"_s;
        },
        value);
}

// Each value as name=value, so that a failure shows which one changed.
QString describe(const std::vector<const TxiMemStorageItem*>& items) {
    QStringList values;
    for (const TxiMemStorageItem* item : items)
        values += item->Key + u'=' + valueText(item->Value);
    return values.join(u", ");
}

void checkSameValues(const TxiMemoryStorage& first, const TxiMemoryStorage& second) {
    const auto a = writtenItems(first);
    const auto b = writtenItems(second);
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
        same = a[i]->Key == b[i]->Key && sameValue(a[i]->Value, b[i]->Value);
    fuzz::check(same, "saved values survive a load and a second save",
                describe(a) + u"\nthen\n"_s + describe(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ensureApplication();
    TfrmOptions form;
    form.xiPanel->SetXISourceType(TxiSourceType::stRawXML);
    form.xiPanel->SetXISource(QString::fromUtf8(fuzzBytes(data, size)));
    try {
        TxiMemoryStorage defaults;
        form.xiPanel->LoadInterface(&defaults);
        TxiMemoryStorage first;
        form.xiPanel->SaveSettings(first);
        form.xiPanel->LoadSettings(first);
        TxiMemoryStorage second;
        form.xiPanel->SaveSettings(second);
        checkSameValues(first, second);
    } catch (const platform::Exception&) {
        // Refusing a description, or a value, with a message is the sound answer.
    }
    return 0;
}
