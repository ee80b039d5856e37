// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIControls.h"

#include "platform/base/XmlDocument.h"
#include "platform/widgets/MaskedText.h"
#include "xi/XIConstants.h"
#include "xi/XIConstruct.h"
#include "xi/XIListControls.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Gap between a label and the control it names.
constexpr int labelGap = 5;
// Gap between a control and the label below it, or a label and the control below it.
constexpr int labelLineGap = 2;
// Gap between a check box and the first of the children it switches.
constexpr int checkBoxChildrenGap = 4;
// The band a group box keeps above its children for its caption, in VertSpacing units.
constexpr int groupBoxCaptionBand = 3;

const QString captionProperty = u"caption"_s;
const QString passwordProperty = u"password"_s;
const QString maskProperty = u"mask"_s;

// Sizes a label to its text on one line, in the font it shows it in.
void FitLabelToText(QLabel& label) {
    label.resize(MeasureText(label, label.text(), 0, false));
}

// A label whose access key moves the focus to control.
QLabel* NewLabel(const QString& text, QWidget& control) {
    auto* label = new QLabel(text);
    // Shown as it was measured: markup in a caption is text, not formatting.
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(&control);
    return label;
}

// The text as a control without access key shows it: "&&" is one "&", a single "&" is
// the mark and is not shown.
QString WithoutAccessKeyMarks(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i == text.size())
            break;
        shown.append(text[i]);
    }
    return shown;
}

// A Boolean "default" or property text: a number (0 is false, any other true) or "true" /
// "false" in any letter case; anything else, the empty text included, is false.
bool BoolFromText(const QString& text) {
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    if (isNumber && std::isfinite(number))
        return number != 0;
    return text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

// The caption of mode around, split at its first "|" into the left and the right text.
std::pair<QString, QString> SplitAtBar(const QString& caption) {
    const qsizetype bar = caption.indexOf(u'|');
    if (bar < 0)
        return {caption, QString()};
    return {caption.left(bar), caption.mid(bar + 1)};
}

int ScaledMaxWidth(int width) {
    return width == TxiLabeledControlNode::unlimitedWidth ? width : ScaleX(width);
}

const QStringList& LabelPosNames() {
    static const QStringList names{u"top"_s, u"left"_s, u"below"_s, u"around"_s};
    return names;
}

} // namespace

void RegisterStandardControls() {
    static const bool registered = [] {
        RegisterElement<TxiInputNode>(u"edit"_s);
        RegisterElement<TxiMaskedInputNode>(u"maskedit"_s);
        RegisterElement<TxiComboEditNode>(u"comboedit"_s);
        RegisterElement<TxiComboListNode>(u"combolist"_s);
        RegisterElement<TxiMemoNode>(u"memo"_s);
        RegisterElement<TxiGroupBoxNode>(u"groupbox"_s);
        RegisterElement<TxiControlGroupNode>(u"group"_s);
        RegisterElement<TxiColumnsNode>(u"columns"_s);
        RegisterElement<TxiCheckBoxNode>(u"checkbox"_s);
        RegisterElement<TxiRadioGroupNode>(u"radiogroup"_s);
        RegisterElement<TxiGapNode>(u"gap"_s);
        RegisterElement<TxiStaticTextNode>(u"text"_s);
        RegisterElement<TxiButtonNode>(u"button"_s);
        return true;
    }();
    Q_UNUSED(registered);
}

void AdoptInto(QWidget& control, QWidget& parentWindow) {
    if (control.parentWidget() != &parentWindow)
        control.setParent(&parentWindow);
    control.show();
}

// ---- TxiCaptionedControlNode -----------------------------------------------------------------

TxiCaptionedControlNode::TxiCaptionedControlNode(TxiBaseControlNode* parent)
    : TxiPersistentControlNode(parent) {}

void TxiCaptionedControlNode::ReadAttributes(const platform::XmlNode& element) {
    TxiPersistentControlNode::ReadAttributes(element);
    caption_ = element.GetAttr(u"caption");
}

// ---- TxiLabeledControlNode -------------------------------------------------------------------

TxiLabeledControlNode::TxiLabeledControlNode(TxiBaseControlNode* parent)
    : TxiCaptionedControlNode(parent) {}

TxiLabeledControlNode::~TxiLabeledControlNode() = default;

QVariant TxiLabeledControlNode::GetProperty(const QString& name) const {
    if (name != captionProperty)
        return TxiCaptionedControlNode::GetProperty(name);
    const QString left = label_ ? label_->text() : QString();
    if (labelPos_ != TxiLabelPos::lpAround)
        return left;
    return left + u'|' + (rightLabel_ ? rightLabel_->text() : QString());
}

void TxiLabeledControlNode::SetProperty(const QString& name, const QVariant& value) {
    if (name != captionProperty) {
        TxiCaptionedControlNode::SetProperty(name, value);
        return;
    }
    if (!label_)
        return;
    label_->setText(value.toString());
    FitLabelToText(*label_);
}

void TxiLabeledControlNode::CreateControl() {
    if (!controlClass_)
        throw ExiGeneralError(u"A labeled element kind must choose its control class."_s);
    control_.reset(controlClass_().release());
    HookControl();
    label_.reset();
    rightLabel_.reset();
    const auto [leftText, rightText] = labelPos_ == TxiLabelPos::lpAround
                                           ? SplitAtBar(Caption())
                                           : std::pair{Caption(), QString()};
    if (!leftText.isEmpty())
        label_.reset(NewLabel(leftText, *control_));
    if (!rightText.isEmpty())
        rightLabel_.reset(NewLabel(rightText, *control_));
}

void TxiLabeledControlNode::DestroyControl() {
    control_.reset();
    label_.reset();
    rightLabel_.reset();
}

void TxiLabeledControlNode::Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                                  QPoint& cursor) {
    AdoptInto(*control_, parentWindow);
    for (QLabel* label : {label_.get(), rightLabel_.get()}) {
        if (label) {
            AdoptInto(*label, parentWindow);
            FitLabelToText(*label);
        }
    }
    rightEdge_ = area.Right;
    switch (labelPos_) {
    case TxiLabelPos::lpTop:
        PlaceTop(area, stretchLast, cursor);
        break;
    case TxiLabelPos::lpLeft:
        PlaceLeft(parentWindow, area, stretchLast, cursor);
        break;
    case TxiLabelPos::lpBelow:
        PlaceBelow(area, stretchLast, cursor);
        break;
    case TxiLabelPos::lpAround:
        PlaceAround(parentWindow, area, stretchLast, cursor);
        break;
    }
}

void TxiLabeledControlNode::ReadAttributes(const platform::XmlNode& element) {
    TxiCaptionedControlNode::ReadAttributes(element);
    minWidth_ = ScaleX(element.GetIntAttr(u"minwidth", 65));
    maxWidth_ = ScaledMaxWidth(element.GetIntAttr(u"maxwidth", unlimitedWidth));
    minWidth_ = std::min(minWidth_, maxWidth_);
    labelPos_ = static_cast<TxiLabelPos>(
        element.GetEnumAttr(u"labelpos", LabelPosNames(), static_cast<int>(TxiLabelPos::lpTop)));
}

void TxiLabeledControlNode::EnabledChanged() {
    for (QWidget* widget : {control_.get(), static_cast<QWidget*>(label_.get()),
                            static_cast<QWidget*>(rightLabel_.get())}) {
        if (widget)
            widget->setEnabled(Enabled());
    }
}

void TxiLabeledControlNode::AdjustControl(const TRect& /*area*/, bool /*stretchLast*/) {}

void TxiLabeledControlNode::CheckMinWidth() const {
    if (control_->width() < minWidth_)
        throw ExiDoesntFit(minWidth_ - control_->width(), 0);
}

void TxiLabeledControlNode::PlaceTop(const TRect& area, bool stretchLast, QPoint& cursor) {
    int y = cursor.y();
    if (label_) {
        PlaceLabel(*label_, cursor.x(), y, area);
        y += label_->height() + labelLineGap;
    }
    PlaceControl(cursor.x(), y, area.Right - cursor.x(), area, stretchLast);
    cursor.setY(y + control_->height());
}

void TxiLabeledControlNode::PlaceLeft(QWidget& parentWindow, const TRect& area, bool stretchLast,
                                      QPoint& cursor) {
    int controlX = cursor.x();
    if (label_) {
        PlaceLabel(*label_, cursor.x(), cursor.y(), area);
        controlX += label_->width() + labelGap;
    }
    PlaceControl(controlX, cursor.y(), area.Right - controlX, area, stretchLast);
    if (label_) {
        CenterLabel(*label_, *control_);
        LabelAdjuster().RegisterNode(parentWindow, *this);
    }
    cursor.setY(cursor.y() + control_->height());
}

void TxiLabeledControlNode::PlaceBelow(const TRect& area, bool stretchLast, QPoint& cursor) {
    PlaceControl(cursor.x(), cursor.y(), area.Right - cursor.x(), area, stretchLast);
    int y = cursor.y() + control_->height() + labelLineGap;
    if (label_) {
        PlaceLabel(*label_, cursor.x(), y, area);
        y += label_->height();
    }
    cursor.setY(y);
}

void TxiLabeledControlNode::PlaceAround(QWidget& parentWindow, const TRect& area, bool stretchLast,
                                        QPoint& cursor) {
    int controlX = cursor.x();
    int controlRight = area.Right;
    if (label_) {
        PlaceLabel(*label_, cursor.x(), cursor.y(), area);
        controlX += label_->width() + labelGap;
    }
    if (rightLabel_) {
        PlaceLabel(*rightLabel_, area.Right - rightLabel_->width(), cursor.y(), area);
        const int missing = controlX + minWidth_ + labelGap - rightLabel_->x();
        if (missing > 0)
            throw ExiDoesntFit(missing, 0);
        controlRight = rightLabel_->x() - labelGap;
    }
    PlaceControl(controlX, cursor.y(), controlRight - controlX, area, stretchLast);
    if (rightLabel_) {
        // A control held back by its maximum width takes its right label along.
        if (controlRight - controlX > maxWidth_)
            rightLabel_->move(control_->x() + control_->width() + labelGap, rightLabel_->y());
        CenterLabel(*rightLabel_, *control_);
    }
    if (label_) {
        CenterLabel(*label_, *control_);
        LabelAdjuster().RegisterNode(parentWindow, *this);
    }
    cursor.setY(cursor.y() + control_->height());
}

// Gives the control its place and width (at most MaxWidth) and the height its class gives
// it, lets the kind adjust it, and checks that it fits.
void TxiLabeledControlNode::PlaceControl(int left, int top, int width, const TRect& area,
                                         bool stretchLast) {
    control_->setGeometry(left, top, std::max(0, std::min(width, maxWidth_)),
                          control_->sizeHint().height());
    AdjustControl(area, stretchLast);
    CheckFits(area, *control_);
    CheckMinWidth();
}

void TxiLabeledControlNode::PlaceLabel(QLabel& label, int left, int top, const TRect& area) {
    label.move(left, top);
    CheckFits(area, label);
}

// ---- TxiCheckBoxNode ----------------------------------------------------------------------------

TxiCheckBoxNode::TxiCheckBoxNode(TxiBaseControlNode* parent) : TxiCaptionedControlNode(parent) {}

TxiCheckBoxNode::~TxiCheckBoxNode() = default;

QVariant TxiCheckBoxNode::GetProperty(const QString& name) const {
    if (name == captionProperty)
        return control_->text();
    return TxiCaptionedControlNode::GetProperty(name);
}

void TxiCheckBoxNode::SetProperty(const QString& name, const QVariant& value) {
    if (name == captionProperty)
        control_->setText(value.toString());
    else
        TxiCaptionedControlNode::SetProperty(name, value);
}

void TxiCheckBoxNode::CreateControl() {
    control_.reset(new QCheckBox);
    ConnectNodeHandler(control_.get(), &QCheckBox::clicked, [this] { BoxClick(); });
}

void TxiCheckBoxNode::DestroyControl() {
    control_.reset();
}

void TxiCheckBoxNode::Place(QWidget& parentWindow, const TRect& area, bool /*stretchLast*/,
                            QPoint& cursor) {
    AdoptInto(*control_, parentWindow);
    control_->setText(Caption());
    const int width = MeasureText(parentWindow, Caption(), 0, false).width() + CheckMarkWidth();
    control_->setGeometry(cursor.x(), cursor.y(), width, control_->sizeHint().height());
    CheckFits(area, *control_);
    cursor.ry() += control_->height();
    if (Children().empty())
        return;
    // The children hang below the box, indented to where its text starts.
    cursor.ry() += checkBoxChildrenGap;
    QPoint childCursor(cursor.x() + CheckMarkWidth(), cursor.y());
    for (std::size_t i = 0; i < Children().size(); ++i) {
        if (i > 0)
            childCursor.ry() += VertSpacing();
        Children()[i]->Place(parentWindow, area, false, childCursor);
    }
    cursor.setY(childCursor.y());
}

void TxiCheckBoxNode::ReadAttributes(const platform::XmlNode& element) {
    TxiCaptionedControlNode::ReadAttributes(element);
    BuildChildren(element, *this);
}

void TxiCheckBoxNode::EnabledChanged() {
    control_->setEnabled(Enabled());
}

bool TxiCheckBoxNode::PassesToChildren(const TxiNodeMessage& message) const {
    const bool switching = message.Code == xmEnable || message.Code == xmDisable;
    return !switching || control_->isChecked();
}

void TxiCheckBoxNode::LoadFromStorage(IxiStorage& storage) {
    control_->setChecked(storage.ReadBool(Name(), BoolFromText(Default())));
    BoxClick();
}

void TxiCheckBoxNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteBool(Name(), control_->isChecked());
}

void TxiCheckBoxNode::BoxClick() {
    DoModify();
    // A box that is itself switched off keeps its children off even while checked: it is
    // loaded after the outer box that switched it off.
    const bool childrenOn = control_->isChecked() && Enabled();
    TxiNodeMessage message = InitMessage(childrenOn ? xmEnable : xmDisable);
    BroadcastMessage(message, *this, false);
}

// ---- TxiContainerNode ---------------------------------------------------------------------------

template <class Base>
TxiContainerNode<Base>::TxiContainerNode(TxiBaseControlNode* parent) : Base(parent) {
    this->SetNeedsName(false);
}

template <class Base>
void TxiContainerNode<Base>::ReadAttributes(const platform::XmlNode& element) {
    Base::ReadAttributes(element);
    BuildChildren(element, *this);
}

template <class Base> void TxiContainerNode<Base>::LoadFromStorage(IxiStorage& storage) {
    LoadTree(*this, storage);
}

template <class Base> void TxiContainerNode<Base>::SaveToStorage(IxiStorage& storage) {
    SaveTree(*this, storage);
}

template class TxiContainerNode<TxiCaptionedControlNode>;
template class TxiContainerNode<TxiPersistentControlNode>;

// ---- TxiGroupBoxNode ----------------------------------------------------------------------------

TxiGroupBoxNode::TxiGroupBoxNode(TxiBaseControlNode* parent) : TxiContainerNode(parent) {}

TxiGroupBoxNode::~TxiGroupBoxNode() = default;

QVariant TxiGroupBoxNode::GetProperty(const QString& name) const {
    if (name == captionProperty)
        return control_->title();
    return TxiCaptionedControlNode::GetProperty(name);
}

void TxiGroupBoxNode::SetProperty(const QString& name, const QVariant& value) {
    if (name == captionProperty)
        control_->setTitle(value.toString());
    else
        TxiCaptionedControlNode::SetProperty(name, value);
}

void TxiGroupBoxNode::CreateControl() {
    control_.reset(new QGroupBox);
}

void TxiGroupBoxNode::DestroyControl() {
    control_.reset();
}

void TxiGroupBoxNode::Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                            QPoint& cursor) {
    QGroupBox& frame = *control_;
    AdoptInto(frame, parentWindow);
    frame.setTitle(Caption());
    frame.setGeometry(cursor.x(), cursor.y(), area.Right - cursor.x(), area.Bottom - cursor.y());
    // The style draws the caption in its own font; a large one needs more than the band.
    const int captionBand =
        std::max(groupBoxCaptionBand * VertSpacing(), frame.contentsRect().top());
    const TRect inner{HorzSpacing(), captionBand, frame.width() - HorzSpacing(),
                      frame.height() - VertSpacing()};
    const TRect used = LayoutChildren(frame, inner, *this, stretchLast, false);
    if (!stretchLast) {
        const int content = Children().empty() ? 0 : used.Height();
        frame.resize(frame.width(), captionBand + VertSpacing() + content);
    }
    cursor.ry() += frame.height();
}

void TxiGroupBoxNode::EnabledChanged() {
    control_->setEnabled(Enabled());
}

// ---- TxiControlGroupNode ------------------------------------------------------------------------

TxiControlGroupNode::TxiControlGroupNode(TxiBaseControlNode* parent) : TxiContainerNode(parent) {}

TxiControlGroupNode::~TxiControlGroupNode() = default;

void TxiControlGroupNode::CreateControl() {
    panel_.reset(new QWidget);
    panel_->resize(1, 1);
}

void TxiControlGroupNode::DestroyControl() {
    panel_.reset();
}

void TxiControlGroupNode::Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                                QPoint& cursor) {
    QWidget& panel = *panel_;
    AdoptInto(panel, parentWindow);
    panel.setGeometry(cursor.x(), cursor.y(), area.Right - cursor.x(), area.Bottom - cursor.y());
    const TRect client{0, 0, panel.width(), panel.height()};
    const TRect used = LayoutChildren(panel, client, *this, stretchLast, false);
    if (!stretchLast)
        panel.resize(panel.width(), Children().empty() ? 0 : used.Height());
    cursor.ry() += panel.height();
}

// ---- TxiColumnsNode -----------------------------------------------------------------------------

namespace {

// Columns place every column twice, and columns nested in a column would double that at
// every level. Only the last placement of a column decides where its elements end up, so
// columns placed at their natural height only to find the common bottom (measuring) find
// their own bottom and stop there. They remember where they were measured; when the outer
// columns place them again in the same room, they go straight to placing their columns
// down to the bottom they found. Every element is then placed at most twice, however deep
// columns nest.
struct ColumnsPlacement {
    int depth = 0;          // columns placements under way, nested ones included
    bool measuring = false; // the columns under way are placed only to find their bottom
    std::uint64_t pass = 0; // counts the outermost columns placements
};

ColumnsPlacement& columnsPlacement() {
    static ColumnsPlacement placement;
    return placement;
}

// One columns placement under way; the outermost one starts a new pass, so that nothing
// measured before it, when the elements may have been different, is taken for its own.
class ColumnsPlacementScope {
public:
    ColumnsPlacementScope() {
        if (columnsPlacement().depth++ == 0)
            ++columnsPlacement().pass;
    }
    ~ColumnsPlacementScope() { --columnsPlacement().depth; }
    ColumnsPlacementScope(const ColumnsPlacementScope&) = delete;
    ColumnsPlacementScope& operator=(const ColumnsPlacementScope&) = delete;
};

class MeasuringScope {
public:
    MeasuringScope() : outer_(std::exchange(columnsPlacement().measuring, true)) {}
    ~MeasuringScope() { columnsPlacement().measuring = outer_; }
    MeasuringScope(const MeasuringScope&) = delete;
    MeasuringScope& operator=(const MeasuringScope&) = delete;

private:
    bool outer_;
};

} // namespace

void TxiColumnsNode::Place(QWidget& parentWindow, const TRect& area, bool /*stretchLast*/,
                           QPoint& cursor) {
    if (Children().empty())
        return;
    const ColumnsPlacementScope scope;
    const int bottom = NaturalBottom(parentWindow, area, cursor);
    if (!columnsPlacement().measuring) {
        // Down to the tallest column's bottom, so that each may stretch its last element.
        for (std::size_t i = 0; i < Children().size(); ++i) {
            const TRect column = ColumnArea(area, cursor, i, bottom);
            QPoint columnCursor(column.Left, cursor.y());
            Children()[i]->Place(parentWindow, column, true, columnCursor);
        }
    }
    cursor.setY(bottom);
}

int TxiColumnsNode::NaturalBottom(QWidget& parentWindow, const TRect& area, const QPoint& cursor) {
    const NaturalPlace place{
        columnsPlacement().pass, &parentWindow, cursor, area.Left, area.Top, area.Right, 0};
    const auto samePlace = [&place](const NaturalPlace& known) {
        return known.pass == place.pass && known.parentWindow == place.parentWindow &&
               known.cursor == place.cursor && known.left == place.left && known.top == place.top &&
               known.right == place.right;
    };
    if (samePlace(naturalPlace_))
        return naturalPlace_.bottom;
    const MeasuringScope measuring;
    int bottom = cursor.y();
    for (std::size_t i = 0; i < Children().size(); ++i) {
        const TRect column = ColumnArea(area, cursor, i, area.Bottom);
        QPoint columnCursor(column.Left, cursor.y());
        Children()[i]->Place(parentWindow, column, false, columnCursor);
        bottom = std::max(bottom, columnCursor.y());
    }
    naturalPlace_ = place;
    naturalPlace_.bottom = bottom;
    return bottom;
}

TRect TxiColumnsNode::ColumnArea(const TRect& area, const QPoint& cursor, std::size_t index,
                                 int bottom) const {
    const int count = static_cast<int>(Children().size());
    const int width = (area.Right - cursor.x() - HorzSpacing() * (count - 1)) / count;
    const int left = cursor.x() + static_cast<int>(index) * (width + HorzSpacing());
    return {left, area.Top, left + width, bottom};
}

// ---- TxiGapNode ---------------------------------------------------------------------------------

TxiGapNode::~TxiGapNode() = default;

void TxiGapNode::CreateControl() {
    if (!line_)
        return;
    bevel_.reset(new QFrame);
    bevel_->setFrameShape(QFrame::HLine);
    bevel_->setFrameShadow(QFrame::Sunken);
}

void TxiGapNode::DestroyControl() {
    bevel_.reset();
}

void TxiGapNode::Place(QWidget& parentWindow, const TRect& area, bool /*stretchLast*/,
                       QPoint& cursor) {
    if (bevel_) {
        AdoptInto(*bevel_, parentWindow);
        bevel_->setGeometry(cursor.x(), cursor.y() + size_ / 2, area.Right - cursor.x(), 3);
    }
    cursor.ry() += size_;
}

void TxiGapNode::ReadAttributes(const platform::XmlNode& element) {
    TxiBaseControlNode::ReadAttributes(element);
    size_ = element.hasAttribute(u"size") ? ScaleY(element.GetIntAttr(u"size")) : VertSpacing();
    line_ = element.GetBoolAttr(u"line", false);
}

// ---- TxiStaticTextNode --------------------------------------------------------------------------

TxiStaticTextNode::~TxiStaticTextNode() = default;

void TxiStaticTextNode::CreateControl() {
    control_.reset(new QLabel);
    // Shown as it was measured: markup in a description's text is text, not formatting.
    control_->setTextFormat(Qt::PlainText);
    control_->setWordWrap(true);
    control_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The 2 pixels the control is larger than its text go around it, one on each side.
    control_->setMargin(1);
}

void TxiStaticTextNode::DestroyControl() {
    control_.reset();
}

void TxiStaticTextNode::Place(QWidget& parentWindow, const TRect& area, bool /*stretchLast*/,
                              QPoint& cursor) {
    AdoptInto(*control_, parentWindow);
    control_->setText(WithoutAccessKeyMarks(text_));
    const int room = area.Right - cursor.x();
    const QSize size = MeasureText(parentWindow, text_, room, true);
    control_->setGeometry(cursor.x(), cursor.y(), size.width() + 2, size.height() + 2);
    if (room < minWidth_)
        throw ExiDoesntFit(minWidth_ - room, 0);
    CheckFits(area, *control_);
    cursor.ry() += control_->height();
}

void TxiStaticTextNode::ReadAttributes(const platform::XmlNode& element) {
    TxiBaseControlNode::ReadAttributes(element);
    text_ = element.text();
    // Its pieces are each within the reader's limit, but together they are measured at every
    // layout pass.
    if (text_.size() > maxDescriptionText)
        throw ExiParseError(xi::msgTextTooLong.arg(element.nodeName()).arg(maxDescriptionText));
    minWidth_ = ScaleX(element.GetIntAttr(u"minwidth", 0));
}

// ---- Text inputs --------------------------------------------------------------------------------

namespace {

// Draws password characters as "*", whatever character the application's style would use.
class AsteriskPasswordStyle final : public QProxyStyle {
public:
    AsteriskPasswordStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style for every password edit of the process; the application frees it.
QStyle& PasswordStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new AsteriskPasswordStyle;
        style->setParent(QApplication::instance());
    }
    return *style;
}

void ShowAsPassword(QLineEdit& edit, bool password) {
    if (password)
        edit.setStyle(&PasswordStyle());
    edit.setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

// Replaces the edit's input mask, keeping its text as far as the new mask lets it: the line
// edit would otherwise empty itself when its mask is taken away.
void ApplyMask(QLineEdit& edit, const QString& mask) {
    if (edit.inputMask() == mask)
        return;
    const QString text = edit.text();
    edit.setInputMask(mask);
    edit.setText(text);
}

} // namespace

// ---- TxiTextInputNode ---------------------------------------------------------------------------

namespace {

QString TextOf(const QLineEdit& edit) {
    return edit.text();
}

QString TextOf(const QPlainTextEdit& memo) {
    return memo.toPlainText();
}

// Through the mask, so that a value loaded and saved again without an edit stays the same.
void ShowText(QLineEdit& edit, const QString& text) {
    platform::setMaskedText(edit, text);
}

void ShowText(QPlainTextEdit& memo, const QString& text) {
    memo.setPlainText(text);
}

} // namespace

template <class W>
TxiTextInputNode<W>::TxiTextInputNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<W>);
}

template <class W> void TxiTextInputNode<W>::HookControl() {
    ConnectNodeHandler(ControlAs<W>(), &W::textChanged, [this] { DoModify(); });
}

template <class W> void TxiTextInputNode<W>::LoadFromStorage(IxiStorage& storage) {
    ShowText(*ControlAs<W>(), storage.ReadString(Name(), Default()));
}

template <class W> void TxiTextInputNode<W>::SaveToStorage(IxiStorage& storage) {
    storage.WriteString(Name(), TextOf(*ControlAs<W>()));
}

template class TxiTextInputNode<QLineEdit>;
template class TxiTextInputNode<QPlainTextEdit>;

// ---- TxiInputNode -------------------------------------------------------------------------------

QVariant TxiInputNode::GetProperty(const QString& name) const {
    if (name == passwordProperty)
        return Edit()->echoMode() == QLineEdit::Password;
    return TxiLabeledControlNode::GetProperty(name);
}

void TxiInputNode::SetProperty(const QString& name, const QVariant& value) {
    if (name == passwordProperty)
        ShowAsPassword(*Edit(), BoolFromText(value.toString()));
    else
        TxiLabeledControlNode::SetProperty(name, value);
}

void TxiInputNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    password_ = element.GetBoolAttr(passwordProperty, false);
}

void TxiInputNode::AdjustControl(const TRect& /*area*/, bool /*stretchLast*/) {
    // Only switched on here: a text revealed through the property stays revealed until then.
    if (password_)
        ShowAsPassword(*Edit(), true);
}

// ---- TxiMaskedInputNode -------------------------------------------------------------------------

QVariant TxiMaskedInputNode::GetProperty(const QString& name) const {
    if (name == maskProperty)
        return Edit()->inputMask();
    return TxiLabeledControlNode::GetProperty(name);
}

void TxiMaskedInputNode::SetProperty(const QString& name, const QVariant& value) {
    if (name == maskProperty)
        ApplyMask(*Edit(), value.toString());
    else
        TxiLabeledControlNode::SetProperty(name, value);
}

void TxiMaskedInputNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    mask_ = element.GetAttr(maskProperty);
}

void TxiMaskedInputNode::AdjustControl(const TRect& /*area*/, bool /*stretchLast*/) {
    ApplyMask(*Edit(), mask_);
}

// ---- TxiMemoNode --------------------------------------------------------------------------------

void TxiMemoNode::CreateControl() {
    TxiLabeledControlNode::CreateControl();
    // Lines wrap at the memo's width, so only a vertical bar is ever needed.
    Memo()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TxiMemoNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    memoHeight_ = ScaleY(element.GetIntAttr(u"height", 60));
    // A memo is too tall to share a row with its label; "labelpos" is still checked above.
    SetLabelPos(TxiLabelPos::lpTop);
}

void TxiMemoNode::AdjustControl(const TRect& area, bool stretchLast) {
    QWidget& memo = *Control();
    memo.resize(memo.width(), stretchLast ? area.Bottom - memo.y() : memoHeight_);
}

// ---- TxiButtonNode ------------------------------------------------------------------------------

TxiButtonNode::TxiButtonNode(TxiBaseControlNode* parent) : TxiCaptionedControlNode(parent) {
    SetNeedsName(false);
}

TxiButtonNode::~TxiButtonNode() = default;

QVariant TxiButtonNode::GetProperty(const QString& name) const {
    if (name == captionProperty)
        return control_->text();
    return TxiCaptionedControlNode::GetProperty(name);
}

void TxiButtonNode::SetProperty(const QString& name, const QVariant& value) {
    if (name == captionProperty)
        control_->setText(value.toString());
    else
        TxiCaptionedControlNode::SetProperty(name, value);
}

void TxiButtonNode::CreateControl() {
    control_.reset(new QPushButton(Caption()));
    ConnectNodeHandler(control_.get(), &QPushButton::clicked, [this] { ButtonClick(); });
}

void TxiButtonNode::DestroyControl() {
    control_.reset();
}

void TxiButtonNode::Place(QWidget& parentWindow, const TRect& area, bool /*stretchLast*/,
                          QPoint& cursor) {
    QPushButton& button = *control_;
    AdoptInto(button, parentWindow);
    const int textWidth = MeasureText(parentWindow, Caption(), 0, false).width();
    const int width = std::max(std::min(textWidth + 2 * HorzSpacing(), maxWidth_), minWidth_);
    button.setGeometry(cursor.x(), cursor.y(), width, button.sizeHint().height());
    CheckFits(area, button);
    button.move(area.Left + (area.Right - area.Left - width) / 2, cursor.y());
    cursor.ry() += button.height();
}

void TxiButtonNode::ReadAttributes(const platform::XmlNode& element) {
    TxiCaptionedControlNode::ReadAttributes(element);
    minWidth_ = ScaleX(element.GetIntAttr(u"minwidth", 65));
    maxWidth_ =
        ScaledMaxWidth(element.GetIntAttr(u"maxwidth", TxiLabeledControlNode::unlimitedWidth));
    minWidth_ = std::min(minWidth_, maxWidth_);
    onClickEvent_ = CreateEventContainer(element, u"onclick");
}

void TxiButtonNode::EnabledChanged() {
    control_->setEnabled(Enabled());
}

void TxiButtonNode::ButtonClick() {
    if (onClickEvent_)
        onClickEvent_->Fire(GetRootNode(*this), *this);
}
