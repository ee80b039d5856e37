// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// The framework's own message texts. They are English and end up in the messages of the
// framework's exceptions, which the host shows to the user as they are.
namespace xi {

inline constexpr QStringView msgNoNameAttribute =
    u"No 'name' attribute in persistent control node.";
inline constexpr QStringView msgRootNodeMisuse = u"Should never call this method in root node!";
inline constexpr QStringView msgRootNotFound = u"Root not found.";
// %1: the name of the element, as the XML reader names it ("#text" for text).
inline constexpr QStringView msgUnknownElement = u"Unknown element: <%1>";
// %1: the attribute, %2: its value.
inline constexpr QStringView msgDesignDpiBelowOne =
    u"Attribute \"%1\" of the document element has the value \"%2\", which is not a number of "
    u"dots per inch of 1 or more.";
// %1: the name.
inline constexpr QStringView msgDuplicateName =
    u"Duplicate name \"%1\": an earlier element keeps its value under it.";
// %1: the limit.
inline constexpr QStringView msgNestedTooDeep =
    u"The description nests elements more than %1 levels deep.";
// %1: the attribute, %2: the element, %3: the limit.
inline constexpr QStringView msgAttributeTooLong =
    u"Attribute \"%1\" of element <%2> is longer than %3 characters.";
// %1: the element, %2: the limit.
inline constexpr QStringView msgTextTooLong =
    u"The text of element <%1> is longer than %2 characters.";
inline constexpr QStringView msgLayoutError = u"XI layout error";
inline constexpr QStringView msgCantResizeContainer = u"Can't resize container!";
inline constexpr QStringView msgEventNameNotFound = u"Events: procedure name not found!";
inline constexpr QStringView msgEventSyntaxError = u"Events: syntax error!";
inline constexpr QStringView msgEventRootWithoutStorage =
    u"Events: root node not supporting storage interface!";
// %1: the name of the event.
inline constexpr QStringView msgEventNotRegistered = u"%1 event is not registered in event table";
inline constexpr QStringView msgDialogWithoutStorage = u"XIOptionsDialog: storage not defined!";

} // namespace xi
