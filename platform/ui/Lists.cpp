/*
 * Keeps the rows of list, combo and grid controls in vectors, and keeps the current index in step
 * as rows are inserted or removed. A list box holds text, item data and selection flags side by
 * side, so each insert and erase touches all three at the same position. Setting an index from
 * code and clicking go through the same paths that raise Click. A combo box's text and index are
 * linked: choosing an entry copies its text, and setting the text of a drop-down list looks the
 * entry up. A grid stores its cells row by row in one vector and rebuilds it when its shape
 * changes.
 */
#include "platform/ui/Lists.h"

#include <algorithm>

namespace kv::ui {

void ListBox::addItem(std::string text, int at)
{
    // An out-of-range position, including the default -1, appends; a position equal to the count
    // appends too.
    if (at < 0 || at > listCount())
        at = listCount();
    items_.insert(items_.begin() + at, std::move(text));
    data_.insert(data_.begin() + at, 0);
    sel_.insert(sel_.begin() + at, false);
    // The focused index moves with its entry: with index_ 3 and an insert at 2, the old entry 3 is
    // now at 4. An index of -1 never moves, since at is at least 0 here.
    if (index_ >= at)
        ++index_;
}

void ListBox::removeItem(int i)
{
    if (i < 0 || i >= listCount())
        return;
    items_.erase(items_.begin() + i);
    data_.erase(data_.begin() + i);
    sel_.erase(sel_.begin() + i);
    // Removing the focused entry leaves none focused; removing one before it lowers the index by
    // one, so it still names the same entry.
    if (index_ == i)
        index_ = -1;
    else if (index_ > i)
        --index_;
}

void ListBox::clear()
{
    items_.clear();
    data_.clear();
    sel_.clear();
    index_ = -1;
}

void ListBox::setListIndex(int i)
{
    if (i < -1 || i >= listCount())
        return;
    index_ = i;
    // In single selection the flags mirror the index: one flag set, or none for -1. Multiple
    // selection only moves the focus and leaves the flags.
    if (multiSelect == MultiSelect::None) {
        std::fill(sel_.begin(), sel_.end(), false);
        if (i >= 0)
            sel_[i] = true;
    }
    fire(onClick);
}

void ListBox::setSelected(int i, bool on)
{
    if (i < 0 || i >= listCount())
        return;
    if (multiSelect == MultiSelect::None) {
        std::fill(sel_.begin(), sel_.end(), false);
        sel_[i] = on;
        // Deselecting in single selection also clears the index, so the index and the flags stay
        // in step.
        index_ = on ? i : -1;
    } else {
        sel_[i] = on;
        index_ = i;
    }
    fire(onClick);
}

int ListBox::selCount() const { return int(std::count(sel_.begin(), sel_.end(), true)); }

void ListBox::clickItem(int i)
{
    if (i < 0 || i >= listCount())
        return;
    if (multiSelect == MultiSelect::None) {
        // setListIndex raises Click itself; returning here keeps Click to one firing.
        setListIndex(i);
        return;
    }
    // Extended replaces the whole selection with this entry; Simple toggles only this entry and
    // keeps the others.
    if (multiSelect == MultiSelect::Extended)
        std::fill(sel_.begin(), sel_.end(), false);
    sel_[i] = multiSelect == MultiSelect::Extended ? true : !sel_[i];
    index_ = i;
    fire(onClick);
}

void ComboBox::addItem(std::string text, int at)
{
    if (at < 0 || at > listCount())
        at = listCount();
    items_.insert(items_.begin() + at, std::move(text));
    if (index_ >= at)
        ++index_;
}

void ComboBox::removeItem(int i)
{
    if (i < 0 || i >= listCount())
        return;
    items_.erase(items_.begin() + i);
    if (index_ == i) {
        index_ = -1;
        // Only a drop-down list's text must name an entry, so it is cleared with the removed
        // choice; the editable styles keep the typed text.
        if (style == ComboStyle::DropDownList)
            text_.clear();
    } else if (index_ > i) {
        --index_;
    }
}

void ComboBox::clear()
{
    items_.clear();
    index_ = -1;
    text_.clear();
}

void ComboBox::setListIndex(int i)
{
    if (i < -1 || i >= listCount())
        return;
    index_ = i;
    // The text follows the chosen entry, or becomes empty for -1; Change is not raised.
    text_ = i >= 0 ? items_[i] : std::string();
    fire(onClick);
}

void ComboBox::setText(std::string t)
{
    // Setting the same text does nothing and raises nothing.
    if (t == text_)
        return;
    text_ = std::move(t);
    // A drop-down list matches the first equal entry, or -1 when none matches, and returns without
    // raising Change.
    if (style == ComboStyle::DropDownList) {
        auto it = std::find(items_.begin(), items_.end(), text_);
        index_ = it == items_.end() ? -1 : int(it - items_.begin());
        return;
    }
    // In the editable styles, typed text detaches from any entry.
    index_ = -1;
    fire(onChange);
}

Grid::Grid(Form& f, std::string name, Control* container) : Control(f, std::move(name), ControlKind::Grid, container)
{
    backColor = draw::white;
    reshape(2, 2);
}

void Grid::reshape(int rows, int cols)
{
    rows = std::max(0, rows);
    cols = std::max(0, cols);
    // Cells go row by row at r*cols+c. Copying into a fresh vector keeps each remaining cell at
    // its (r, c): going from 2x3 to 2x2, cell (1,1) moves from index 4 to index 3.
    std::vector<std::string> cells(std::size_t(rows) * cols);
    // On the first reshape the fields already say 2 by 2 while cells_ is still empty; the size
    // test skips those reads.
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            if (std::size_t(r) * cols_ + c < cells_.size())
                cells[std::size_t(r) * cols + c] = std::move(cells_[std::size_t(r) * cols_ + c]);
    cells_ = std::move(cells);
    // New columns get 960 twips; shrinking drops the widths of the removed columns.
    colWidth_.resize(cols, 960);
    rows_ = rows;
    cols_ = cols;
    // The current cell is clamped into range and falls to 0 when a dimension becomes zero.
    row_ = std::min(row_, std::max(0, rows_ - 1));
    col_ = std::min(col_, std::max(0, cols_ - 1));
}

void Grid::setRows(int n) { reshape(n, cols_); }
void Grid::setCols(int n) { reshape(rows_, n); }

void Grid::setRow(int r)
{
    if (r < 0 || r >= rows_)
        return;
    row_ = r;
    fire(onSelChange);
}

void Grid::setCol(int c)
{
    if (c < 0 || c >= cols_)
        return;
    col_ = c;
    fire(onSelChange);
}

void Grid::clickCell(int r, int c)
{
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_)
        return;
    row_ = r;
    col_ = c;
    // SelChange fires before Click, each once, even when the cell is already current.
    fire(onSelChange);
    fire(onClick);
}

} // namespace kv::ui
