// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIBase.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>

// An event call of a description, such as onmodify="check(@Path,fixed text)", parsed
// once when the description is read.
//   "(" ends the handler name, "," ends a parameter, ")" ends the call (the rest is
//   ignored), "/" takes the next character literally; blanks belong to the texts.
// A parameter that starts with "@" is a key of the interface's root storage ("name" or
// "name:property") and passes that value as it is when the event fires.
class TxiEventContainer {
public:
    // Throws ExiParseError for "(" without a name before it and for "," outside the list.
    explicit TxiEventContainer(const QString& callText);

    const QString& ProcName() const { return procName_; }
    // The raw parameter texts under "param1", "param2", ...
    const IxiStoragePtr& Params() const { return params_; }
    std::int32_t ParamCount() const { return paramCount_; }

    // Collects the parameters (references read through root) into a new storage, adds the
    // sender's name under "sender" and dispatches the call.
    void Fire(IxiRootNode* root, const TxiBaseControlNode& sender) const;

private:
    void AddParam(const QString& text);

    QString procName_;
    IxiStoragePtr params_;
    std::int32_t paramCount_ = 0;
};

// The event call in the element's attribute, or nullptr when the attribute is absent or
// empty. A syntax error carries the element's place.
std::unique_ptr<TxiEventContainer> CreateEventContainer(const platform::XmlNode& element,
                                                        QStringView attributeName);

// ---- The process-wide event table ----------------------------------------------------------

// A handler gets the interface's root (nullptr when the node is in no interface) and the
// parameters: "param1", ... and "sender".
using TxiEventHandler = std::function<void(IxiRootNode* root, const IxiStoragePtr& params)>;

// Ties the event name (any letter case matches it) to a handler. An earlier entry of the
// same name stays in force.
void RegisterEventHandler(const QString& eventName, TxiEventHandler handler);

// Ties the event name to a member function of object, which must stay alive until the
// entry is removed.
template <class T>
void RegisterEventHandler(const QString& eventName, T& object,
                          void (T::*method)(IxiRootNode*, const IxiStoragePtr&)) {
    RegisterEventHandler(eventName,
                         [&object, method](IxiRootNode* root, const IxiStoragePtr& params) {
                             (object.*method)(root, params);
                         });
}

// Removes every entry of the event name.
void UnregisterEventHandler(const QString& eventName);

// Calls the handler of the event name; throws ExiEventError when there is none.
void DispatchEvent(const QString& eventName, IxiRootNode* root, const IxiStoragePtr& params);
