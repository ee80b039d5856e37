// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QString>
#include <array>

class QLineEdit;

namespace platform {

// The address text "%d.%d.%d.%d" of any text: split at the dots, a missing part or one
// that is not made of digits 0-9 gives 0, a number above 255 gives 255, parts after the
// fourth are dropped.
QString normalizedIPAddress(const QString& text);

// A field of four numbers for an IPv4 address, framed as one line edit. Typing "." moves
// on to the next number, and so does a third digit (a "." right after that is taken as
// its own, so "192.168.0.1" can be typed as it is written); a digit typed into a number
// that is a lone 0 replaces it, wherever the cursor stands, so that an address typed over
// 0.0.0.0 comes out as typed. Left and Right at the ends of a number, and Backspace at its
// start, move between the numbers. Tab enters the field at its first number and leaves it
// as a whole. A number above 255 becomes 255 when the focus leaves it. A blank field, all
// four numbers empty, holds no address.
class IPAddressEdit : public QFrame {
    Q_OBJECT

public:
    explicit IPAddressEdit(QWidget* parent = nullptr);

    // The address as "%d.%d.%d.%d", an empty number reading as 0; empty text when all
    // four numbers are empty.
    QString text() const;
    // Shows normalizedIPAddress(text); a text of nothing but blanks leaves all four numbers
    // empty.
    void setText(const QString& text);

    // The edit of one number, 0 to 3.
    QLineEdit& part(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The address text changed, by the user or by setText.
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool handlePartKey(int index, const QKeyEvent& event);
    void moveTo(int index, int cursorPosition);
    void partEdited(int index);
    void reportChange();

    std::array<QLineEdit*, 4> parts_{}; // children of the field
    QString reportedText_;
    bool settingText_ = false;
    bool advancedByDigits_ = false; // the last move to a number came from a third digit
};

} // namespace platform
