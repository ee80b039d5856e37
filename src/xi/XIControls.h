#pragma once

#include "platform/widgets/OwnedWidget.h"
#include "xi/XIBase.h"
#include "xi/XIEvents.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// ---- Label alignment ----------------------------------------------------------------------

// One left-labeled row as the label adjuster sees it: a label left of an input control,
// and perhaps a second label right of it. The labeled control node provides it.
class TxiLabelAlignedRow {
public:
    virtual QWidget* RowLabel() const = 0;      // the left label
    virtual QWidget* RowControl() const = 0;    // the input control
    virtual QWidget* RowRightLabel() const = 0; // the right label, or nullptr
    virtual int RowMinWidth() const = 0;        // narrowest the control may become
    virtual int RowRightEdge() const = 0;       // right edge of the area the row was placed in

protected:
    TxiLabelAlignedRow() = default;
    // A row that goes away leaves the adjuster, which therefore never holds a freed row.
    ~TxiLabelAlignedRow();
};

// Lines up the input controls of the left-labeled rows placed one after another in one
// parent window during one layout pass: all of them start where the control of the row
// with the widest label starts, each label staying right before its control.
class TxiLabelAdjuster {
public:
    // Forgets every row; the layout pass does so at its start.
    void ClearNodes();
    // Adds a placed row; a row of another parent window starts a new group.
    void RegisterNode(QWidget& parentWindow, TxiLabelAlignedRow& node);
    // Moves the registered rows' controls to the common left edge. A row whose control
    // would become narrower than its minimum moves right as a whole instead, when it
    // stays within its area; otherwise it stays as it is.
    void AlignNodes();
    void RemoveNode(const TxiLabelAlignedRow& node);

    const std::vector<TxiLabelAlignedRow*>& Nodes() const { return nodes_; }
    QWidget* CurrentParent() const { return currentParent_; }

private:
    std::vector<TxiLabelAlignedRow*> nodes_;
    // Guarded, so that a new window made where a freed one was is not taken for it.
    QPointer<QWidget> currentParent_;
};

// The one label adjuster of the process.
TxiLabelAdjuster& LabelAdjuster();

// ---- Element registration ---------------------------------------------------------------------

// Ties the element names of the standard kinds to their node classes, in the order of the
// element table ("edit", "maskedit", "comboedit", "combolist", "memo", "groupbox", "group",
// "columns", "checkbox", "radiogroup", "gap", "text", "button"). Registering twice does
// nothing, so every host may call it before it reads a description.
void RegisterStandardControls();

// ---- Measuring helpers --------------------------------------------------------------------------

// The size drawing text takes in the parent window's font, "&" being the access-key mark.
// Without wrap the text is measured as it is (a line break starts a new line); with wrap it
// is broken at word boundaries to fit within wrapWidth pixels.
QSize MeasureText(const QWidget& parentWindow, const QString& text, int wrapWidth, bool wrap);

// The room a check box or radio button needs beside its text: the style's indicator width,
// the gap the style leaves between indicator and text, and HorzSpacing() / 2.
int CheckMarkWidth();

// Centres the label vertically on the control: label top := control top + (control height -
// label height) / 2.
void CenterLabel(QWidget& label, const QWidget& control);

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

// "groupbox": a captioned frame around its children.
class TxiGroupBoxNode : public TxiCaptionedControlNode {
public:
    explicit TxiGroupBoxNode(TxiBaseControlNode* parent);
    ~TxiGroupBoxNode() override;

    QGroupBox* Control() const { return control_.get(); }

    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void EnabledChanged() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

private:
    platform::OwnedWidget<QGroupBox> control_;
};

// "group": a borderless panel around its children; also the item panel of the list kinds.
class TxiControlGroupNode : public TxiPersistentControlNode {
public:
    explicit TxiControlGroupNode(TxiBaseControlNode* parent);
    ~TxiControlGroupNode() override;

    QWidget* Panel() const { return panel_.get(); }

    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

private:
    platform::OwnedWidget<QWidget> panel_;
};

// "columns": its children side by side in columns of equal width, placed directly in the
// parent window; every column is placed twice so that all may stretch to one bottom.
class TxiColumnsNode : public TxiPersistentControlNode {
public:
    explicit TxiColumnsNode(TxiBaseControlNode* parent);

    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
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

// "edit": one line of text, shown as "*" characters when "password" is true.
class TxiInputNode : public TxiLabeledControlNode {
public:
    explicit TxiInputNode(TxiBaseControlNode* parent);

    bool Password() const { return password_; }
    QLineEdit* Edit() const { return ControlAs<QLineEdit>(); }

    // "password": whether the control hides its text; setting it hides or reveals the text
    // until the next Place, which applies Password again.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

private:
    bool password_ = false;
};

// "maskedit": one line of text entered through an input mask in QLineEdit's notation. The
// value is the text as QLineEdit::text() gives it.
class TxiMaskedInputNode : public TxiLabeledControlNode {
public:
    explicit TxiMaskedInputNode(TxiBaseControlNode* parent);

    const QString& Mask() const { return mask_; }
    QLineEdit* Edit() const { return ControlAs<QLineEdit>(); }

    // "mask": the control's current input mask (as QLineEdit::inputMask() reports it);
    // setting it replaces the mask until the next Place, which applies Mask again.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

private:
    QString mask_;
};

// "memo": several lines of text with a vertical scroll bar, always labeled on top. It is
// "height" high, or reaches the area's bottom when it is the stretching last element.
class TxiMemoNode : public TxiLabeledControlNode {
public:
    explicit TxiMemoNode(TxiBaseControlNode* parent);

    int MemoHeight() const { return memoHeight_; }
    QPlainTextEdit* Memo() const { return ControlAs<QPlainTextEdit>(); }

    void CreateControl() override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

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
