#include "FuzzSupport.h"
#include "platform/base/Exception.h"
#include "xi/XIComponents.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"

#include <cmath>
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

QString describe(const std::vector<const TxiMemStorageItem*>& items) {
    QStringList keys;
    for (const TxiMemStorageItem* item : items)
        keys += item->Key + u'#' + QString::number(item->Value.index());
    return keys.join(u", ");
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
