#pragma once
// What a shown form looks like to its user at the font the widgets really use: controls that
// lie outside the client area (or outside the frame that holds them), controls that cover one
// another, and texts that do not fit their control: wider or taller than it, so that a digit,
// sign, exponent or the foot of a line would be cut off, or broken between lines inside a
// word that would have fitted on a line, or with a line begun by a kana or bracket parted from
// its word; texts that stand over lines drawn on the form, or in a part of it kept for a
// drawing; and a message box that breaks a line it could have grown to hold. The forms lay
// themselves out in twips without a font engine; only the real widgets can tell whether the
// texts fit.
#include <string>
#include <vector>

class QLabel;
class QString;

namespace kv::ui {
class Form;
}

namespace kv::qt {

class QtHost;

/// One problem of a form's layout: the control's name (with its index in a control array)
/// and what is wrong, in words.
struct LayoutProblem {
    std::string control;
    std::string what;
};

/// A part of a form's client area where no text may stand (the plot of a graph, say), in
/// client pixels.
struct TextFreeArea {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

/// The layout problems of a loaded and shown form, with its widgets brought up to date first.
/// Controls that are not shown, timers, and shapes (which only decorate) are left out. Empty
/// when every control lies inside the client area, none covers another, every text fits, no
/// text of a label without a background of its own stands over what is drawn on the form
/// (a line through it or touching it), and no label's text stands in one of `textFree`.
std::vector<LayoutProblem> layoutProblems(QtHost& host, const ui::Form& form,
                                          const std::vector<TextFreeArea>& textFree = {});

/// The problems of a label that shows `text` (the text its owner gave it; the label may show
/// it broken into lines): a line wider than the label's text area, lines taller than it, a
/// line break inside a word (a run of katakana, of ideographs, or of letters and digits) that
/// the text itself does not make and that would fit on a line, and a line begun with a kana,
/// a closing bracket or a stop parted from the letter it follows ("計算できませ" / "ん") where
/// their phrase would fit on a line. `name` heads each problem.
std::vector<LayoutProblem> labelProblems(const QLabel& label, const QString& text, const std::string& name);

/// The problems of a message box: a form that grows to hold its text, up to a client area
/// `largestWidthPx` wide. Its layout problems, and a label that breaks a paragraph of its text
/// over lines though the paragraph would stand on one line in the box grown to its largest.
std::vector<LayoutProblem> messageBoxProblems(QtHost& host, const ui::Form& form, int largestWidthPx);

/// The problems as lines of text ("form.control: what"), for a test's failure message.
std::string describe(const ui::Form& form, const std::vector<LayoutProblem>& problems);

} // namespace kv::qt
