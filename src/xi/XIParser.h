// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIBase.h"

#include <QString>
#include <QStringView>
#include <memory>

// Makes a node of one element kind under the given parent.
using TxiBaseControlNodeClass = std::unique_ptr<TxiBaseControlNode> (*)(TxiBaseControlNode* parent);

template <class TNode>
std::unique_ptr<TxiBaseControlNode> CreateNodeOf(TxiBaseControlNode* parent) {
    return std::make_unique<TNode>(parent);
}

// Ties an element name to the kind of node it becomes. Names match in any letter case;
// when a name is registered twice, the first registration stays in force.
void RegisterElement(const QString& elementName, TxiBaseControlNodeClass nodeClass);

template <class TNode> void RegisterElement(const QString& elementName) {
    RegisterElement(elementName, &CreateNodeOf<TNode>);
}

// The node class of the first registration of the name, or nullptr.
TxiBaseControlNodeClass FindElementClass(QStringView elementName);

// The most a description may hold. A settings dialog needs a small part of each; beyond
// them building, laying out and showing the controls would take more memory and time than
// any dialog may, so such a description is refused before any node is made.
inline constexpr int maxDescriptionElements = 2000; // elements below the document element
inline constexpr int maxDescriptionDepth = 64;      // their nesting, the root's children at 1
inline constexpr int maxDescriptionText = 65536;    // characters of one attribute or text

// Reads a description into a new tree: every node has read its attributes and created its
// controls, none is placed yet. Scales every size read from then on from the document
// element's "dpix" and "dpiy" (96 when absent) to the screen.
// Throws ExiParseError ("Root not found.", unknown elements, missing names, a name that an
// earlier element keeps its value under, a "dpix" or "dpiy" below 1, a description nested too
// deep or with too long a text; placed at the element) and platform::EXmlError from the XML
// reader, which also refuses a description of more elements than the limit, at the first
// element past it, before reading the rest.
// Nothing is returned on failure.
std::unique_ptr<TxiRootControlNode> ParseInterface(TxiSourceType sourceType, const QString& source);

// Creates the nodes for the children of element under node, in document order; comments
// are skipped. Containers call it for their own element while reading their attributes.
void BuildChildren(const platform::XmlNode& element, TxiBaseControlNode& node);
