#include "platform/qt/FormLayoutCheck.h"

#include "platform/qt/QtHost.h"
#include "platform/qt/QtSurfaces.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QTextLayout>

#include <algorithm>
#include <sstream>

namespace kv::qt {

namespace {

// Room a push button's frame and a table cell's margins take from the text, pixels (the
// common styles draw a 2-pixel bevel and keep 1 to 2 pixels inside it).
constexpr int kButtonPaddingPx = 6;
constexpr int kCellPaddingPx = 6;
// A line edit keeps 2 pixels between its frame and its text on each side.
constexpr int kLineEditMarginPx = 2;

std::string nameOf(const ui::Control& c)
{
    return c.index >= 0 ? c.name() + "(" + std::to_string(c.index) + ")" : c.name();
}

std::string rectText(const QRect& r)
{
    std::ostringstream s;
    s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return s.str();
}

// The width the longest line of a text needs.
int linesWidth(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The rectangle a label draws its text in, as QLabel computes it: the contents less the
// margin, and a framed label without an indent of its own keeps half an 'x' clear on each
// side it is aligned to, the top included.
QRect labelTextRect(const QLabel& q)
{
    const int margin = q.margin();
    QRect r = q.contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = q.indent();
    if (indent < 0 && q.frameWidth() > 0)
        indent = q.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment a = QStyle::visualAlignment(q.layoutDirection(), q.alignment());
        if (a & Qt::AlignLeft)
            r.setLeft(r.left() + indent);
        if (a & Qt::AlignRight)
            r.setRight(r.right() - indent);
        if (a & Qt::AlignTop)
            r.setTop(r.top() + indent);
        if (a & Qt::AlignBottom)
            r.setBottom(r.bottom() - indent);
    }
    return r;
}

// The lines a label shows: its text's own lines, each wrapped at the text rectangle's width
// when the label wraps (at word boundaries, as QLabel paints plain text).
QStringList shownLines(const QLabel& q, int width)
{
    const QStringList paragraphs = q.text().split('\n');
    if (!q.wordWrap())
        return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, q.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
            any = true;
        }
        layout.endLayout();
        if (!any)
            lines << QString();
    }
    return lines;
}

// A label's text as it shows: the rectangle it is drawn in, its lines there, and the height
// they take (every line whole, the last one's descenders included).
struct ShownText {
    QRect room;
    QStringList lines;
    int height = 0;
};

ShownText shownTextOf(const QLabel& q, const QFontMetrics& fm)
{
    ShownText t{labelTextRect(q), {}, 0};
    t.lines = shownLines(q, t.room.width());
    t.height = fm.height() + (int(t.lines.size()) - 1) * fm.lineSpacing();
    return t;
}

// Words that a line break must not split when they fit on a line: runs of katakana (with
// the prolonged sound mark), of ideographs, or of Latin letters and digits (half or full
// width). Hiragana, punctuation and blanks end a word.
enum class Word { None, Katakana, Ideograph, LatinOrDigit };

Word wordOf(QChar ch)
{
    const char16_t c = ch.unicode();
    if ((c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0xFF66 && c <= 0xFF9F))
        return Word::Katakana;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005)
        return Word::Ideograph;
    if ((c < 0x80 && ch.isLetterOrNumber()) || (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return Word::LatinOrDigit;
    return Word::None;
}

// Positions in `text` of the characters that are not blanks; the shown lines hold the same
// ones in the same order.
std::vector<qsizetype> nonBlanks(const QString& text)
{
    std::vector<qsizetype> at;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isSpace())
            at.push_back(i);
    return at;
}

qsizetype nonBlankCount(const QString& s)
{
    return std::count_if(s.begin(), s.end(), [](QChar ch) { return !ch.isSpace(); });
}

// Line breaks the toolkit or the wrapping made inside a word that fits on a line by itself.
// Breaks are found by counting the characters that are not blanks: the shown lines and the
// text hold the same ones, in the same order, and a break the text itself makes (a line feed
// or carriage return between the two characters) is the text's own.
void checkBreaks(const QString& text, const QStringList& lines, const QFontMetrics& fm, int width,
                 const std::string& name, std::vector<LayoutProblem>& out)
{
    const std::vector<qsizetype> inText = nonBlanks(text);
    std::size_t shown = 0;
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        shown += std::size_t(nonBlankCount(lines[k]));
        if (shown == 0 || shown >= inText.size())
            continue;
        const qsizetype a = inText[shown - 1], b = inText[shown];
        const QString between = text.mid(a + 1, b - a - 1);
        if (between.contains('\n') || between.contains('\r'))
            continue;
        const Word kind = wordOf(text[a]);
        if (kind == Word::None || kind != wordOf(text[b]) || !between.isEmpty())
            continue;
        qsizetype start = a, end = b + 1;
        while (start > 0 && wordOf(text[start - 1]) == kind)
            --start;
        while (end < text.size() && wordOf(text[end]) == kind)
            ++end;
        const QString word = text.mid(start, end - start);
        if (fm.horizontalAdvance(word) <= width)
            out.push_back({name, "breaks the word \"" + word.toStdString() + "\" between lines " + std::to_string(k + 1) +
                                     " and " + std::to_string(k + 2) + " (\"" + lines[k].toStdString() + "\" / \"" +
                                     lines[k + 1].toStdString() + "\")"});
    }
}

// A character that reads with the one before it and so must not be parted from it at a line's
// start: hiragana (the ending or particle of a word, small kana included), a closing bracket
// or quote, a comma or full stop.
bool isStop(QChar ch) { return ch == u'、' || ch == u'。' || ch == u'，' || ch == u'．'; }

bool leansBack(QChar ch)
{
    const char16_t c = ch.unicode();
    const QChar::Category k = ch.category();
    return (c >= 0x3041 && c <= 0x3096) || k == QChar::Punctuation_Close || k == QChar::Punctuation_FinalQuote ||
           isStop(ch);
}

bool opens(QChar ch)
{
    return ch.category() == QChar::Punctuation_Open || ch.category() == QChar::Punctuation_InitialQuote;
}

// The phrase round the place between text[a] and text[b]: back to a blank, a stop or an opening
// bracket (which it takes), on to a blank or an opening bracket, or through the first stop.
QString phraseAround(const QString& text, qsizetype a, qsizetype b)
{
    qsizetype start = a;
    while (start > 0 && !text[start - 1].isSpace() && !isStop(text[start - 1]) && !opens(text[start]))
        --start;
    qsizetype end = b;
    while (end < text.size() && !text[end].isSpace() && !(end > b && opens(text[end]))) {
        ++end;
        if (isStop(text[end - 1]))
            break;
    }
    return text.mid(start, end - start);
}

// Lines the wrapping began with a character that leans on the letter ending the line before
// ("計算できませ" / "ん", "削除しませ" / "ん）"): a widow of its phrase, found where the phrase
// would have fitted on a line by itself.
void checkWidows(const QString& text, const QStringList& lines, const QFontMetrics& fm, int width,
                 const std::string& name, std::vector<LayoutProblem>& out)
{
    const std::vector<qsizetype> inText = nonBlanks(text);
    std::size_t shown = 0;
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        shown += std::size_t(nonBlankCount(lines[k]));
        if (shown == 0 || shown >= inText.size())
            continue;
        const qsizetype a = inText[shown - 1], b = inText[shown];
        if (b != a + 1 || !text[a].isLetterOrNumber() || !leansBack(text[b]))
            continue;  // the text's own line end or a blank parts them, or nothing leans back
        const QString phrase = phraseAround(text, a, b);
        if (fm.horizontalAdvance(phrase) <= width)
            out.push_back({name, "begins line " + std::to_string(k + 2) + " with \"" + lines[k + 1].toStdString() +
                                     "\", parted from \"" + lines[k].toStdString() + "\" though \"" +
                                     phrase.toStdString() + "\" fits on a line"});
    }
}

void checkText(const ui::Control& c, QWidget* w, std::vector<LayoutProblem>& out)
{
    const QFontMetrics fm(w->font());
    const auto tooNarrow = [&](const QString& text, int needed, int room) {
        if (needed > room)
            out.push_back({nameOf(c), "text \"" + text.toStdString() + "\" needs " + std::to_string(needed) +
                                          " px, has " + std::to_string(room)});
    };
    const auto tooLow = [&](const QString& text, int needed, int room) {
        if (needed > room)
            out.push_back({nameOf(c), "text \"" + text.toStdString() + "\" is " + std::to_string(needed) +
                                          " px high, has " + std::to_string(room)});
    };
    switch (c.kind()) {
    case ui::ControlKind::Label: {
        const auto& l = static_cast<const ui::Label&>(c);
        for (LayoutProblem& p : labelProblems(*static_cast<QLabel*>(w), QString::fromStdString(l.caption), nameOf(c)))
            out.push_back(std::move(p));
        return;
    }
    case ui::ControlKind::CommandButton: {
        auto* q = static_cast<QAbstractButton*>(w);
        if (!q->icon().isNull())
            return;
        tooNarrow(q->text(), linesWidth(fm, q->text()) + kButtonPaddingPx, q->width());
        if (fm.height() > q->height())
            out.push_back({nameOf(c), "is " + std::to_string(q->height()) + " px high, its text " +
                                          std::to_string(fm.height())});
        return;
    }
    case ui::ControlKind::CheckBox:
    case ui::ControlKind::OptionButton: {
        auto* q = static_cast<QAbstractButton*>(w);
        if (!q->text().isEmpty()) {
            tooNarrow(q->text(), q->sizeHint().width(), q->width());
            tooLow(q->text(), fm.height(), q->height());
        }
        return;
    }
    case ui::ControlKind::TextBox: {
        auto* q = static_cast<QLineEdit*>(w);
        const int frame = q->hasFrame() ? q->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, q) : 0;
        if (!q->text().trimmed().isEmpty()) {
            tooNarrow(q->text(), fm.horizontalAdvance(q->text().trimmed()) + 2 * (frame + kLineEditMarginPx),
                      q->width());
            tooLow(q->text(), fm.height(), q->height() - 2 * frame);
        }
        return;
    }
    case ui::ControlKind::Grid: {
        auto* t = static_cast<QTableWidget*>(w);
        for (int r = 0; r < t->rowCount(); ++r)
            for (int k = 0; k < t->columnCount(); ++k)
                if (const QTableWidgetItem* item = t->item(r, k); item && !item->text().trimmed().isEmpty())
                    tooNarrow(item->text(), fm.horizontalAdvance(item->text().trimmed()) + kCellPaddingPx,
                              t->columnWidth(k));
        // Every column shows without scrolling the first ones away.
        int total = 0;
        for (int k = 0; k < t->columnCount(); ++k)
            total += t->columnWidth(k);
        const int room = t->viewport()->width();
        if (total > room)
            out.push_back({nameOf(c), "columns need " + std::to_string(total) + " px, the grid shows " +
                                          std::to_string(room) + " of its " + std::to_string(t->width())});
        return;
    }
    default: return;
    }
}

bool decorates(const ui::Control& c) { return c.kind() == ui::ControlKind::Shape; }

// One line of a label's text and the box it takes in the label's parent: as wide as its
// advance and as high as a line of the font (descenders included), placed in the text
// rectangle by the label's alignment.
struct LineBox {
    QString text;
    QRect box;
};

std::vector<LineBox> lineBoxes(const QLabel& q)
{
    std::vector<LineBox> out;
    if (q.text().isEmpty())
        return out;
    const QFontMetrics fm(q.font());
    const auto [room, lines, height] = shownTextOf(q, fm);
    const Qt::Alignment a = QStyle::visualAlignment(q.layoutDirection(), q.alignment());
    int top = room.top();
    if (a & Qt::AlignBottom)
        top = room.bottom() + 1 - height;
    else if (a & Qt::AlignVCenter)
        top = room.top() + (room.height() - height) / 2;
    for (const QString& line : lines) {
        const int width = fm.horizontalAdvance(line);
        int left = room.left();
        if (a & Qt::AlignRight)
            left = room.right() + 1 - width;
        else if (a & Qt::AlignHCenter)
            left = room.left() + (room.width() - width) / 2;
        out.push_back({line, QRect(left, top, width, fm.height()).translated(q.pos())});
        top += fm.lineSpacing();
    }
    return out;
}

// The form's own drawing, without the controls on it.
QImage drawingOf(QWidget* client)
{
    QImage image(client->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    client->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The glyphs of one line as the label paints them: true where a pixel of ink is, in a
// picture one pixel larger than the line's box on each side.
std::vector<std::vector<bool>> inkOf(const LineBox& line, const QFont& font)
{
    QImage image(line.box.size() + QSize(2, 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(1, 1), line.box.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.text);
    }
    std::vector<std::vector<bool>> ink(std::size_t(image.height()), std::vector<bool>(std::size_t(image.width())));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink[std::size_t(y)][std::size_t(x)] = qGray(image.pixel(x, y)) < 160;
    return ink;
}

// A text of a label without a background of its own that stands over what is drawn on the
// form: a pixel that is not the form's back colour inside the box of one of its lines, or
// just outside it next to a pixel of its glyphs (a line that touches the foot or the head of
// a character reads as crossing it).
void checkOverDrawing(const ui::Control& c, const QLabel& q, const QImage& drawing, QRgb back,
                      std::vector<LayoutProblem>& out)
{
    const auto drawn = [&](int x, int y) {
        return drawing.rect().contains(x, y) && (drawing.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF);
    };
    for (const LineBox& line : lineBoxes(q)) {
        const QRect& box = line.box;
        const auto ink = inkOf(line, q.font());
        const auto inkNear = [&](int x, int y) {  // client pixel next to a pixel of ink
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int ix = x + dx - box.left() + 1, iy = y + dy - box.top() + 1;
                    if (iy >= 0 && iy < int(ink.size()) && ix >= 0 && ix < int(ink[0].size()) &&
                        ink[std::size_t(iy)][std::size_t(ix)])
                        return true;
                }
            return false;
        };
        int marked = 0;
        QPoint first;
        const QRect ring = box.adjusted(-1, -1, 1, 1);
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (int x = ring.left(); x <= ring.right(); ++x)
                if (drawn(x, y) && (box.contains(x, y) || inkNear(x, y)) && marked++ == 0)
                    first = {x, y};
        if (marked > 0) {
            out.push_back({nameOf(c), "text \"" + line.text.toStdString() + "\" at " + rectText(box) +
                                          " stands over the form's drawing (" + std::to_string(marked) +
                                          " px, the first at " + std::to_string(first.x()) + "," +
                                          std::to_string(first.y()) + ")"});
            return;
        }
    }
}

void checkTextFree(const ui::Control& c, const QLabel& q, const std::vector<TextFreeArea>& areas,
                   std::vector<LayoutProblem>& out)
{
    for (const TextFreeArea& area : areas) {
        const QRect keep(area.x, area.y, area.width, area.height);
        for (const LineBox& line : lineBoxes(q))
            if (line.box.intersects(keep)) {
                out.push_back({nameOf(c), "text \"" + line.text.toStdString() + "\" at " + rectText(line.box) +
                                              " stands in " + area.name + " (" + rectText(keep) + ")"});
                return;
            }
    }
}

} // namespace

std::vector<LayoutProblem> labelProblems(const QLabel& label, const QString& text, const std::string& name)
{
    std::vector<LayoutProblem> out;
    if (label.text().isEmpty())
        return out;
    const QFontMetrics fm(label.font());
    const auto [room, lines, height] = shownTextOf(label, fm);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const std::string shown = lines.join(QStringLiteral(" | ")).toStdString();
    if (widest > room.width())
        out.push_back({name, "text \"" + shown + "\" needs " + std::to_string(widest) + " px, has " +
                                 std::to_string(room.width())});
    // Every line whole, the last one's descenders included.
    if (height > room.height())
        out.push_back({name, "text \"" + shown + "\" in " + std::to_string(lines.size()) + " line(s) needs " +
                                 std::to_string(height) + " px of height, has " + std::to_string(room.height())});
    checkBreaks(text, lines, fm, room.width(), name, out);
    checkWidows(text, lines, fm, room.width(), name, out);
    return out;
}

std::vector<LayoutProblem> layoutProblems(QtHost& host, const ui::Form& form, const std::vector<TextFreeArea>& textFree)
{
    host.syncAll();
    std::vector<LayoutProblem> out;
    QWidget* window = host.windowOf(form);
    if (!window)
        return {{form.name(), "has no window"}};
    struct Shown {
        const ui::Control* control;
        QWidget* widget;
    };
    // The window shows the client area the form has: not smaller, which would cut controls
    // off, nor larger, which would leave an empty band beside them.
    QWidget* client = static_cast<QMainWindow*>(window)->centralWidget();
    if (client->size() != QSize(form.clientWidthPx(), form.clientHeightPx()))
        out.push_back({form.name(), "window's client area is " + std::to_string(client->width()) + "x" +
                                        std::to_string(client->height()) + " px, the form's " +
                                        std::to_string(form.clientWidthPx()) + "x" + std::to_string(form.clientHeightPx())});
    QImage drawing;  // made when a label stands on it
    std::vector<Shown> shown;
    for (const ui::Control* c : form.controls()) {
        QWidget* w = host.widgetOf(*c);
        if (!w || !w->isVisibleTo(window) || decorates(*c))
            continue;
        shown.push_back({c, w});
        const QRect room = w->parentWidget()->rect();
        if (!room.contains(w->geometry()))
            out.push_back({nameOf(*c), "lies at " + rectText(w->geometry()) + ", outside " +
                                           (c->container() ? c->container()->name() : std::string("the client area")) +
                                           " (" + rectText(room) + ")"});
        checkText(*c, w, out);
        if (c->kind() == ui::ControlKind::Label && w->parentWidget() == client) {
            const auto* q = static_cast<const QLabel*>(w);
            if (!q->autoFillBackground()) {
                if (drawing.isNull())
                    drawing = drawingOf(client);
                checkOverDrawing(*c, *q, drawing, toQColor(form.backColor()).rgb(), out);
            }
            checkTextFree(*c, *q, textFree, out);
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& a = shown[i];
            const Shown& b = shown[j];
            if (a.widget->parentWidget() != b.widget->parentWidget())
                continue;
            if (a.widget->geometry().intersects(b.widget->geometry()))
                out.push_back({nameOf(*a.control), "overlaps " + nameOf(*b.control) + " (" +
                                                       rectText(a.widget->geometry()) + " and " +
                                                       rectText(b.widget->geometry()) + ")"});
        }
    return out;
}

std::vector<LayoutProblem> messageBoxProblems(QtHost& host, const ui::Form& form, int largestWidthPx)
{
    std::vector<LayoutProblem> out = layoutProblems(host, form);
    const QWidget* window = host.windowOf(form);
    if (!window)
        return out;
    const int moreRoom = largestWidthPx - static_cast<const QMainWindow*>(window)->centralWidget()->width();
    for (const ui::Control* c : form.controls()) {
        const QWidget* w = host.widgetOf(*c);
        if (c->kind() != ui::ControlKind::Label || !w || !w->isVisibleTo(window))
            continue;
        const auto* q = static_cast<const QLabel*>(w);
        const QFontMetrics fm(q->font());
        const auto [room, lines, height] = shownTextOf(*q, fm);
        // Each paragraph of the text takes the shown lines that hold its characters.
        qsizetype line = 0;
        for (const QString& paragraph : QString::fromStdString(static_cast<const ui::Label*>(c)->caption)
                                            .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            qsizetype left = nonBlankCount(paragraph), used = 0;
            do {
                if (line < lines.size())
                    left -= nonBlankCount(lines[line]);
                ++line;
                ++used;
            } while (left > 0 && line < lines.size());
            const int needed = fm.horizontalAdvance(paragraph.trimmed());
            if (used > 1 && needed <= room.width() + moreRoom)
                out.push_back({nameOf(*c), "breaks \"" + paragraph.toStdString() + "\" over " + std::to_string(used) +
                                               " lines though it needs " + std::to_string(needed) + " px and the box " +
                                               "may grow to give it " + std::to_string(room.width() + moreRoom)});
        }
    }
    return out;
}

std::string describe(const ui::Form& form, const std::vector<LayoutProblem>& problems)
{
    std::string s;
    for (const LayoutProblem& p : problems)
        s += form.name() + "." + p.control + ": " + p.what + "\n";
    return s;
}

} // namespace kv::qt
