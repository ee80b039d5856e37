// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvHighlighter.h"

using namespace Qt::StringLiterals;
using syntax::SynAttributes;
using syntax::SynKeyList;
using syntax::SynRange;

namespace {

const QColor kNavy(0x00, 0x00, 0x80);

// Any attribute painted without a background given gets kNavy; strings, line ranges and string
// numbers pass an empty QColor() instead.
void paint(SynAttributes& attributes, QRgb foreground, QColor background = kNavy) {
    attributes.foreground = QColor(foreground);
    attributes.background = background;
}

// Opens at `open` and closes at `close`; the range's text always gets kNavy, while its numbers get
// the background passed in.
std::unique_ptr<SynRange> makeRange(const QString& name, const QString& open, const QString& close,
                                    QRgb text, QRgb number, QColor numberBackground) {
    auto range = std::make_unique<SynRange>(name, open, close);
    paint(range->textAttributes(), text);
    paint(range->numberAttributes(), number, numberBackground);
    return range;
}

// A line range has no closing text: setCloseOnEol ends it at the end of the line, as comments and
// headers do.
std::unique_ptr<SynRange> makeLineRange(const QString& name, const QString& open, QRgb text,
                                        QRgb number) {
    auto range = makeRange(name, open, {}, text, number, QColor());
    range->setCloseOnEol(true);
    return range;
}

// The words come as one string, one per line, and go to setKeywords as given.
std::unique_ptr<SynKeyList> makeKeyList(const QString& name, QRgb colour, QStringView words) {
    auto keyList = std::make_unique<SynKeyList>(name);
    paint(keyList->attributes(), colour);
    keyList->setKeywords(words);
    return keyList;
}

// The keyword lists are raw strings with one word per line.
constexpr QStringView kOperators = uR"(add
addobj
del
delobj
unselect
unsel
killobj
cmd
act
delact
cla
cmdclear
cmdclr
p
pl
nl
clear
clr
set
let
copyarr
killvar
if
goto
gt
xgoto
xgt
gosub
gs
jump
exit
wait
play
close
view
refint
menu
nosave
save
killall
cls
msg
else
end
openqst
savegame
opengame
call
fighting)";

// The raw string keeps "\" and the double quote as plain symbols.
constexpr QStringView kSymbols = uR"(+
-
=
/
\
%
*
&
^
<
>
.
,
(
)
[
]
{
}
|
:
;
")";

constexpr QStringView kLogic = uR"(obj
and
or
no)";

constexpr QStringView kFuncs = uR"(val
rand
len
isnum
rgb
isplay
strcomp
arrpos
instr
input
$input
trim
$trim
str
$str
mid
$mid
lcase
$lcase
ucase
$ucase
desc
$desc
iif
$iif
eval
$eval
max
$max
min
$min)";

constexpr QStringView kSysvars = uR"(disablecommode
disablescroll
disablesubex
rnd
countobj
msecscount
$user_text
$usrtxt
$curloc
$selobj
$selact
$counter
$usercom
$ongload
$ongsave
$qspver
$fname
fsize
fcolor
bcolor
ftimer
hhealth
ehealth
hdefense
edefense
hhit
ehit
$hname
$ename
$hhealthname
$ehealthname
$hdefensename
$edefensename
$hhitname
$ehitname)";

} // namespace

// The root range "Code" ignores case, so keywords in the root range match however they are
// capitalised.
TQSPHighlighter::TQSPHighlighter() : SynUniSyn(u"Code"_s) {
    SynRange& code = rootRange();
    paint(code.textAttributes(), 0xC0C0C0);
    paint(code.numberAttributes(), 0x00FF00);
    code.setCaseSensitive(false);

    // Single quotes delimit strings, and "<<" to ">>" is a range inside strings only, so the
    // insertions are coloured only within strings.
    auto string = makeRange(u"String"_s, u"'"_s, u"'"_s, 0xA6CAF0, 0xA6CAF0, QColor());
    string->addRange(makeRange(u"DoubleAngle"_s, u"<<"_s, u">>"_s, 0xFFFFFF, 0x00FF00, QColor()));
    code.addRange(std::move(string));

    code.addRange(makeLineRange(u"Comment"_s, u"!"_s, 0x808080, 0x808080));
    code.addRange(makeLineRange(u"Header"_s, u"#"_s, 0xFF9696, 0x808080));

    // All five keyword lists belong to the root range alone, so they are not applied inside
    // strings, comments or headers.
    code.addKeyList(makeKeyList(u"Operators"_s, 0xFEEF74, kOperators));
    code.addKeyList(makeKeyList(u"Symbols"_s, 0xFFFFFF, kSymbols));
    code.addKeyList(makeKeyList(u"Logic"_s, 0xDFFE74, kLogic));
    code.addKeyList(makeKeyList(u"Funcs"_s, 0xE66FFF, kFuncs));
    code.addKeyList(makeKeyList(u"Sysvars"_s, 0x3EFDC9, kSysvars));

    // prepare is called once, after every range and keyword list has been added.
    prepare();
}
