// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/OwnedWidget.h"
#include "xi/XIBase.h"
#include "xi/XIEvents.h"
#include "xi/XILabelLayout.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

// ---- Element registration ---------------------------------------------------------------------

// Ties the element names of the standard kinds to their node classes, in the order of the
// element table ("edit", "maskedit", "comboedit", "combolist", "memo", "groupbox", "group",
// "columns", "checkbox", "radiogroup", "gap", "text", "button"). Registering twice does
// nothing, so every host may call it before it reads a description.
void RegisterStandardControls();

// ---- Placing helpers ---------------------------------------------------------------------------

// Puts a control of a node into the window it is placed in, and shows it: a node may be
// placed again in a window that is already on the screen.
void AdoptInto(QWidget& control, QWidget& parentWindow);

// ---- Captioned and labeled controls --------------------------------------------------------

// A persistent node with a "caption".
class TxiCaptionedControlNode : public TxiPersistentControlNode {
public:
    explicit TxiCaptionedControlNode(TxiBaseControlNode* parent);

    const QString& Caption() const { return caption_; }

    void ReadAttributes(const platform::XmlNode& element) override;

private:
    QString caption_;
};

// Where a labeled control shows its caption.
enum class TxiLabelPos : std::uint8_t {
    lpTop = 0,    // above the control
    lpLeft = 1,   // left of it, the controls of consecutive rows sharing one left edge
    lpBelow = 2,  // below it
    lpAround = 3, // "left|right": one label on each side
};

// Makes the input control of a labeled kind, without a parent.
using TxiControlClass = std::unique_ptr<QWidget> (*)();

template <class W> std::unique_ptr<QWidget> CreateControlOf() {
    return std::make_unique<W>();
}

// A captioned node whose value lives in one input control, with its caption as a label
// above, left of, below or on both sides of that control. Descendants choose the control
// class in their constructor (SetControlClass), bind its change events in HookControl, may
// adjust it while it is placed (AdjustControl) and load and save its value.
class TxiLabeledControlNode : public TxiCaptionedControlNode, public TxiLabelAlignedRow {
public:
    static constexpr int unlimitedWidth = std::numeric_limits<int>::max();

    explicit TxiLabeledControlNode(TxiBaseControlNode* parent);
    ~TxiLabeledControlNode() override;

    QWidget* Control() const { return control_.get(); }
    TxiControlClass ControlClass() const { return controlClass_; }
    QLabel* Label() const { return label_.get(); }
    QLabel* RightLabel() const { return rightLabel_.get(); }
    TxiLabelPos LabelPos() const { return labelPos_; }
    // The right edge of the area of the latest Place.
    int RightEdge() const { return rightEdge_; }
    int MaxWidth() const { return maxWidth_; }
    int MinWidth() const { return minWidth_; }

    // "caption": the label's text; in mode around "left|right".
    QVariant GetProperty(const QString& name) const override;
    // "caption": replaces the (left) label's text as it is, when there is a label.
    void SetProperty(const QString& name, const QVariant& value) override;
    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void EnabledChanged() override;

    // Sets what the kind needs on the control once it has its place and width; nothing here.
    virtual void AdjustControl(const TRect& area, bool stretchLast);
    // Binds the control's change (and selection) events, as a rule to DoModify.
    virtual void HookControl() = 0;

    QWidget* RowLabel() const override { return Label(); }
    QWidget* RowControl() const override { return Control(); }
    QWidget* RowRightLabel() const override { return RightLabel(); }
    int RowMinWidth() const override { return MinWidth(); }
    int RowRightEdge() const override { return RightEdge(); }

protected:
    void SetControlClass(TxiControlClass controlClass) { controlClass_ = controlClass; }
    void SetLabelPos(TxiLabelPos labelPos) { labelPos_ = labelPos; }
    // The control as the kind's own widget class.
    template <class W> W* ControlAs() const { return qobject_cast<W*>(Control()); }
    // Throws ExiDoesntFit with the missing width when the control is narrower than MinWidth.
    void CheckMinWidth() const;

private:
    void PlaceTop(const TRect& area, bool stretchLast, QPoint& cursor);
    void PlaceLeft(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor);
    void PlaceBelow(const TRect& area, bool stretchLast, QPoint& cursor);
    void PlaceAround(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor);
    void PlaceControl(int left, int top, int width, const TRect& area, bool stretchLast);
    void PlaceLabel(QLabel& label, int left, int top, const TRect& area);

    platform::OwnedWidget<QWidget> control_;
    TxiControlClass controlClass_ = nullptr;
    platform::OwnedWidget<QLabel> label_;
    platform::OwnedWidget<QLabel> rightLabel_;
    TxiLabelPos labelPos_ = TxiLabelPos::lpTop;
    int rightEdge_ = 0;
    int maxWidth_ = unlimitedWidth;
    int minWidth_ = 50;
};

// ---- Check box --------------------------------------------------------------------------------

// "checkbox": an on/off value whose children are enabled only while it is checked.
class TxiCheckBoxNode : public TxiCaptionedControlNode {
public:
    explicit TxiCheckBoxNode(TxiBaseControlNode* parent);
    ~TxiCheckBoxNode() override;

    QCheckBox* Control() const { return control_.get(); }

    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void EnabledChanged() override;
    // An unchecked box keeps enabling and disabling out of its children.
    bool PassesToChildren(const TxiNodeMessage& message) const override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

    // The user clicked the box (or a value was loaded): note the change and switch the
    // children on or off.
    void BoxClick();

private:
    platform::OwnedWidget<QCheckBox> control_;
};

// ---- Containers and decoration ----------------------------------------------------------------

// What "groupbox", "group" and "columns" share: they may be nameless, their children are
// built from their element's children, and their value is that of their whole subtree,
// which they load and save themselves.
template <class Base> class TxiContainerNode : public Base {
public:
    explicit TxiContainerNode(TxiBaseControlNode* parent);

    void ReadAttributes(const platform::XmlNode& element) override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    bool StoresSubtree() const override { return true; }
};

// "groupbox": a captioned frame around its children.
class TxiGroupBoxNode : public TxiContainerNode<TxiCaptionedControlNode> {
public:
    explicit TxiGroupBoxNode(TxiBaseControlNode* parent);
    ~TxiGroupBoxNode() override;

    QGroupBox* Control() const { return control_.get(); }

    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void EnabledChanged() override;

private:
    platform::OwnedWidget<QGroupBox> control_;
};

// "group": a borderless panel around its children; also the item panel of the list kinds.
class TxiControlGroupNode : public TxiContainerNode<TxiPersistentControlNode> {
public:
    explicit TxiControlGroupNode(TxiBaseControlNode* parent);
    ~TxiControlGroupNode() override;

    QWidget* Panel() const { return panel_.get(); }

    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;

private:
    platform::OwnedWidget<QWidget> panel_;
};

// "columns": its children side by side in columns of equal width, placed directly in the
// parent window. Every column is placed twice: at its natural height, to find the common
// bottom, and then down to it, so that each may stretch its last element to it.
class TxiColumnsNode : public TxiContainerNode<TxiPersistentControlNode> {
public:
    using TxiContainerNode::TxiContainerNode;

    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;

private:
    // Where the columns were last placed at their natural height, and the bottom found.
    struct NaturalPlace {
        std::uint64_t pass = 0;
        const QWidget* parentWindow = nullptr;
        QPoint cursor;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    int NaturalBottom(QWidget& parentWindow, const TRect& area, const QPoint& cursor);
    TRect ColumnArea(const TRect& area, const QPoint& cursor, std::size_t index, int bottom) const;

    NaturalPlace naturalPlace_;
};

// "gap": vertical space, with a separator line through its middle when "line" is true.
class TxiGapNode : public TxiBaseControlNode {
public:
    using TxiBaseControlNode::TxiBaseControlNode;
    ~TxiGapNode() override;

    bool Line() const { return line_; }
    QFrame* Bevel() const { return bevel_.get(); }
    int Size() const { return size_; }

    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;

private:
    bool line_ = false;
    platform::OwnedWidget<QFrame> bevel_;
    int size_ = 0;
};

// "text": a paragraph, word-wrapped to the room it is given.
class TxiStaticTextNode : public TxiBaseControlNode {
public:
    using TxiBaseControlNode::TxiBaseControlNode;
    ~TxiStaticTextNode() override;

    QLabel* Control() const { return control_.get(); }
    const QString& Text() const { return text_; }
    int MinWidth() const { return minWidth_; }

    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;

private:
    platform::OwnedWidget<QLabel> control_;
    QString text_;
    int minWidth_ = 0;
};

// ---- Text inputs and button -------------------------------------------------------------------

// What the text kinds share: the value is the text of their control W, read and written
// with ReadString / WriteString under Name, and every change of the text is a modification.
template <class W> class TxiTextInputNode : public TxiLabeledControlNode {
public:
    explicit TxiTextInputNode(TxiBaseControlNode* parent);

    void HookControl() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
};

// "edit": one line of text, shown as "*" characters when "password" is true.
class TxiInputNode : public TxiTextInputNode<QLineEdit> {
public:
    using TxiTextInputNode::TxiTextInputNode;

    bool Password() const { return password_; }
    QLineEdit* Edit() const { return ControlAs<QLineEdit>(); }

    // "password": whether the control hides its text; setting it hides or reveals the text
    // until the next Place, which applies Password again.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;

private:
    bool password_ = false;
};

// "maskedit": one line of text entered through an input mask in QLineEdit's notation. The
// value is the text as QLineEdit::text() gives it.
class TxiMaskedInputNode : public TxiTextInputNode<QLineEdit> {
public:
    using TxiTextInputNode::TxiTextInputNode;

    const QString& Mask() const { return mask_; }
    QLineEdit* Edit() const { return ControlAs<QLineEdit>(); }

    // "mask": the control's current input mask (as QLineEdit::inputMask() reports it);
    // setting it replaces the mask until the next Place, which applies Mask again.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;

private:
    QString mask_;
};

// "memo": several lines of text with a vertical scroll bar, always labeled on top. It is
// "height" high, or reaches the area's bottom when it is the stretching last element.
class TxiMemoNode : public TxiTextInputNode<QPlainTextEdit> {
public:
    using TxiTextInputNode::TxiTextInputNode;

    int MemoHeight() const { return memoHeight_; }
    QPlainTextEdit* Memo() const { return ControlAs<QPlainTextEdit>(); }

    void CreateControl() override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;

private:
    int memoHeight_ = 0;
};

// "button": a push button centred in its area that fires its "onclick" event call. It
// stores nothing and may be nameless.
class TxiButtonNode : public TxiCaptionedControlNode {
public:
    explicit TxiButtonNode(TxiBaseControlNode* parent);
    ~TxiButtonNode() override;

    QPushButton* Control() const { return control_.get(); }
    int MaxWidth() const { return maxWidth_; }
    int MinWidth() const { return minWidth_; }
    const TxiEventContainer* OnClickEvent() const { return onClickEvent_.get(); }

    // "caption": the button's text.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void CreateControl() override;
    void DestroyControl() override;
    // As wide as its caption plus HorzSpacing on each side, within [MinWidth, MaxWidth];
    // checked at the cursor, then centred in the area.
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    // A disabled node's button cannot be clicked, like the controls beside it.
    void EnabledChanged() override;

    // Fires the "onclick" event call, if any; a click changes no value.
    void ButtonClick();

private:
    platform::OwnedWidget<QPushButton> control_;
    int maxWidth_ = TxiLabeledControlNode::unlimitedWidth;
    int minWidth_ = 0;
    std::unique_ptr<TxiEventContainer> onClickEvent_;
};
