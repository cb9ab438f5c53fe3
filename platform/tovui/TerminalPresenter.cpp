/*
 * Shows a dialog as text on a terminal and turns key presses into its result. Present builds a
 * TextDialog, which sorts the laid-out controls into rows and a focus order once, then opens the
 * terminal and runs a loop: draw the whole screen, read a key, act on it. While a popup's list is
 * open the keys go to handleListKey, otherwise to handleKey, which ends the loop by returning a
 * result. Popup values are set as the user picks them, so cancelling does not put them back.
 */
#include "tovui/TerminalPresenter.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "TerminalDevice.h"
#include "tovui/Dialog.h"
#include "tovui/DialogLayout.h"

namespace tovui::ui {

namespace {

using controls::UI_Button;
using controls::UI_Popup;

// Keys as the dialog understands them, whatever bytes the terminal sent.
enum class Key { None, Up, Down, Left, Right, Tab, BackTab, Enter, Space, Escape, Interrupt, Closed };

// The terminal in raw mode on an alternate screen for as long as the dialog is shown (the system's part is
// detail::TerminalDevice); keys read as the dialog understands them.
class Terminal {
 public:
  explicit Terminal(const std::string& device) : device_(device) {
    // Switches to the alternate screen and hides the cursor, which leaves the user's earlier
    // output untouched.
    if (device_.usable()) write("\x1b[?1049h\x1b[?25l");
  }
  ~Terminal() {
    // Undoes the constructor's steps in reverse. The destructor body runs before device_ is
    // destroyed, so the device can still be written to.
    if (device_.usable()) write("\x1b[?25h\x1b[?1049l");
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool usable() const { return device_.usable(); }
  void write(const std::string& text) const { device_.write(text); }

  Key readKey() const {
    const int c = device_.readByte(-1);
    switch (c) {
      case -1: return Key::Closed;
      case '\r':
      case '\n': return Key::Enter;
      case ' ': return Key::Space;
      case '\t': return Key::Tab;
      // In raw mode Ctrl-C arrives as byte 3 and not as a signal.
      case 3: return Key::Interrupt;
      case 0x1b: return readEscape();
      default: return Key::None;
    }
  }

 private:
  // A lone Escape, or the start of a sequence for an arrow key: what follows at once tells them apart.
  Key readEscape() const {
    // The rest of a key sequence follows almost at once, so 50 ms of silence means the Escape key
    // itself.
    const int next = device_.readByte(50);
    if (next == -2) return Key::Escape;
    // Terminals send arrow keys with either '[' or 'O' after the escape, depending on their cursor
    // key mode.
    if (next != '[' && next != 'O') return Key::None;
    // Parameters are skipped, so a modified arrow counts as a plain one: in ESC [ 1 ; 5 C the loop
    // passes 1, ; and 5, and C gives Right.
    int final = device_.readByte(50);
    while (final >= 0x20 && final < 0x40) final = device_.readByte(50);  // parameters of the sequence
    switch (final) {
      case 'A': return Key::Up;
      case 'B': return Key::Down;
      case 'C': return Key::Right;
      case 'D': return Key::Left;
      case 'Z': return Key::BackTab;
      default: return Key::None;
    }
  }

  detail::TerminalDevice device_;
};

std::string utf8(const tovcore::UString& text) { return tovcore::UTF16ToUTF8(text); }

// Text without its escape sequences.
std::string stripped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      out += text[i];
      continue;
    }
    ++i;  // the sequence ends with its first byte from '@' to '~' after the '['
    while (i + 1 < text.size() && !(text[i + 1] >= '@' && text[i + 1] <= '~')) ++i;
    // Lands on the sequence's last byte, which the loop's own increment then passes. For ESC [ 7
    // m, i goes from 0 through 1 and 2 to 3.
    ++i;
  }
  return out;
}

// Columns the text takes: one per character (the dialog's texts hold no wide characters), escapes none.
std::size_t width(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the three bytes
  // of › make one column.
  const std::string visible = stripped(text);
  return static_cast<std::size_t>(
      std::count_if(visible.begin(), visible.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string padded(const std::string& text, std::size_t columns) {
  const std::size_t used = width(text);
  // Text that is too long is returned whole, not cut; the test also keeps the unsigned subtraction
  // from wrapping.
  return used >= columns ? text : text + std::string(columns - used, ' ');
}

// Takes a string because a line-drawing character is several bytes in UTF-8, which the fill
// constructor of std::string cannot repeat.
std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// One control of the dialog in its row and column.
struct Cell {
  UI_Node* node;
  UI_Rect frame;
};

// The dialog as text: controls in rows (those whose frames overlap vertically), columns by order in the row.
class TextDialog {
 public:
  explicit TextDialog(UI_Dialog& dialog) : dialog_(dialog) {
    std::vector<Cell> cells;
    // A need of 0 leaves every frame at its archived width. Frames serve only to find rows and
    // order here; the widths on screen are counted in columns later.
    for (const PlacedNode& placed : LayOutDialog(dialog, [](const UI_Node&) { return 0; })) {
      if (dynamic_cast<controls::UI_Control*>(placed.node) != nullptr) cells.push_back({placed.node, placed.frame});
    }
    // Sorting by top first lets the next loop form the rows in one pass.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
      return a.frame.top != b.frame.top ? a.frame.top < b.frame.top : a.frame.left < b.frame.left;
    });
    for (const Cell& cell : cells) {
      // A cell joins the row if its middle lies above the bottom of the cell added last. Against a
      // bottom of 30, a cell at top 12 and height 20 has its middle at 22 and joins; one at top 30
      // has 40 and starts a row.
      const std::int32_t middle = cell.frame.top + cell.frame.height / 2;
      if (rows_.empty() || middle >= rows_.back().back().frame.bottom()) rows_.emplace_back();
      rows_.back().push_back(cell);
    }
    for (auto& row : rows_) {
      // Cells arrive by top, so a label two units lower than the popup to its right would come
      // after it without this second sort.
      std::stable_sort(row.begin(), row.end(),
                       [](const Cell& a, const Cell& b) { return a.frame.left < b.frame.left; });
      for (const Cell& cell : row) {
        const auto* control = dynamic_cast<const controls::UI_Control*>(cell.node);
        // Focus follows reading order and is settled here, once; a control enabled later does not
        // join it.
        if (control->WantsFocus() && control->IsEnabled()) focusable_.push_back(cell.node);
      }
    }
  }

  std::int32_t run(const Terminal& terminal) {
    for (;;) {
      terminal.write(render());
      const Key key = terminal.readKey();
      // Tested before the list is considered, so lost input ends the dialog even with a list open.
      // Ignoring it would make the loop spin, as each read would report the end again.
      if (key == Key::Closed || key == Key::Interrupt) return kDialogResultCancel;
      if (listOpen_) {
        handleListKey(key);
        continue;
      }
      if (const std::optional<std::int32_t> result = handleKey(key)) return *result;
    }
  }

 private:
  UI_Node* focused() const { return focusable_.empty() ? nullptr : focusable_[focus_]; }
  UI_Popup* focusedPopup() const { return dynamic_cast<UI_Popup*>(focused()); }

  void moveFocus(int step) {
    if (focusable_.empty()) return;
    const auto count = static_cast<int>(focusable_.size());
    // Adding count keeps the left side of % from going negative: from 0 with step -1 and three
    // controls, (0 - 1 + 3) % 3 gives 2, the last one.
    focus_ = static_cast<std::size_t>((static_cast<int>(focus_) + step + count) % count);
  }

  // The next enabled item from `from` in the direction, or `from` when there is none.
  static std::int64_t enabledItem(const UI_Popup& popup, std::int64_t from, int step) {
    // The starting item is not tested and the search does not wrap, so starting at -1 with step 1
    // finds the first enabled item.
    for (std::int64_t i = from + step; i >= 0 && i < popup.GetItemCount(); i += step) {
      if (popup.IsItemEnabled(i)) return i;
    }
    return from;
  }

  std::optional<std::int32_t> press(UI_Node* node) const {
    if (node != nullptr && node == dialog_.GetOkButton()) return kDialogResultOK;
    if (node != nullptr && node == dialog_.GetCancelButton()) return kDialogResultCancel;
    // A button that is neither OK nor Cancel has no effect, and the dialog stays open.
    return std::nullopt;
  }

  std::optional<std::int32_t> handleKey(Key key) {
    UI_Popup* popup = focusedPopup();
    switch (key) {
      case Key::Tab:
      case Key::Down: moveFocus(1); break;
      case Key::BackTab:
      case Key::Up: moveFocus(-1); break;
      case Key::Left:
      case Key::Right:
        // At the end of the list enabledItem returns the current value, which is then set again.
        if (popup != nullptr) popup->SetValue(enabledItem(*popup, popup->GetValue(), key == Key::Left ? -1 : 1));
        break;
      case Key::Space:
        if (popup != nullptr) {
          listOpen_ = true;
          // The highlight starts on the current item, or on the first enabled one if that is
          // disabled. With none enabled it is -1, which matches no line of the list.
          highlight_ = popup->IsItemEnabled(popup->GetValue()) ? popup->GetValue() : enabledItem(*popup, -1, 1);
          break;
        }
        return press(focused());
      case Key::Enter:
        // Enter means OK wherever the focus is, except on the Cancel button. Without an OK button
        // it does nothing.
        if (focused() != nullptr && focused() == dialog_.GetCancelButton()) return kDialogResultCancel;
        if (dialog_.GetOkButton() != nullptr) return kDialogResultOK;
        break;
      case Key::Escape:
        if (dialog_.GetCancelButton() != nullptr) return kDialogResultCancel;
        // Unlike nullopt, this is a result, so Escape closes even a dialog without a Cancel
        // button.
        return kDialogResultNone;
      default: break;
    }
    return std::nullopt;
  }

  void handleListKey(Key key) {
    // This is not null: the list opens only on a focused popup, and while it is open no key moves
    // the focus.
    UI_Popup* popup = focusedPopup();
    switch (key) {
      case Key::Up: highlight_ = enabledItem(*popup, highlight_, -1); break;
      case Key::Down: highlight_ = enabledItem(*popup, highlight_, 1); break;
      case Key::Enter:
      case Key::Space:
        // The highlight reaches the popup only here, so closing the list with Escape leaves the
        // value as it was.
        if (popup->IsItemEnabled(highlight_)) popup->SetValue(highlight_);
        listOpen_ = false;
        break;
      case Key::Escape: listOpen_ = false; break;
      default: break;
    }
  }

  static std::size_t itemColumns(const UI_Popup& popup) {
    // The widest of all items counts, not just the chosen one, so the columns stay put when the
    // value changes. Twelve is the minimum.
    std::size_t widest = 12;
    for (std::int64_t i = 0; i < popup.GetItemCount(); ++i)
      widest = std::max(widest, width(utf8(popup.GetItemText(i))));
    return widest;
  }

  std::string cellText(const Cell& cell) const {
    const char* marker = cell.node == focused() ? "\x1b[7m" : "";
    const char* end = cell.node == focused() ? "\x1b[0m" : "";
    // An unfocused cell gets a space where the focused one has its arrow, and the escapes take no
    // columns, so moving the focus does not shift the layout.
    const std::string focus = cell.node == focused() ? "›" : " ";
    if (const auto* popup = dynamic_cast<const UI_Popup*>(cell.node)) {
      return focus + marker + "[ " + padded(utf8(popup->GetItemText(popup->GetValue())), itemColumns(*popup)) + " ▾ ]" +
             end;
    }
    if (const auto* button = dynamic_cast<const controls::UI_TextButton*>(cell.node)) {
      return focus + marker + "[ " + utf8(button->GetText()) + " ]" + end;
    }
    if (const auto* text = dynamic_cast<const controls::UI_StaticText*>(cell.node)) return " " + utf8(text->GetText());
    return {};
  }

  std::vector<std::string> listLines(const UI_Popup& popup, std::size_t indent) const {
    std::vector<std::string> lines;
    for (std::int64_t i = 0; i < popup.GetItemCount(); ++i) {
      const bool enabled = popup.IsItemEnabled(i);
      // The check mark depends on the popup's check style; without it the same two columns stay
      // blank.
      const bool current = popup.GetItemCheckStyle() && i == popup.GetValue();
      std::string line = std::string(indent, ' ') + (i == highlight_ ? "  › " : "    ") + (current ? "✓ " : "  ");
      if (i == highlight_) line += "\x1b[7m";
      if (!enabled) line += "\x1b[2m";
      // One reset at the end closes both reverse video and dimming, whichever were switched on.
      line += utf8(popup.GetItemText(i)) + (enabled ? "" : "  (unavailable)") + "\x1b[0m";
      lines.push_back(line);
    }
    return lines;
  }

  static bool onlyButtons(const std::vector<Cell>& row) {
    return std::all_of(row.begin(), row.end(),
                       [](const Cell& c) { return dynamic_cast<UI_Button*>(c.node) != nullptr; });
  }

  std::string render() const {
    // Column widths over the rows that are not button rows; button rows are set to the right.
    std::vector<std::size_t> columns;
    for (const auto& row : rows_) {
      if (onlyButtons(row)) continue;
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (columns.size() <= i) columns.push_back(0);
        columns[i] = std::max(columns[i], width(cellText(row[i])));
      }
    }
    std::size_t total = 0;
    // The 2 is the gap that the row loop below puts after each cell.
    for (std::size_t w : columns) total += w + 2;

    std::vector<std::string> lines{"", "  " + utf8(dialog_.GetTitle()),
                                   "  " + repeat("─", std::max<std::size_t>(total, 20))};
    for (const auto& row : rows_) {
      std::string line = " ";
      std::size_t listIndent = 0;
      if (onlyButtons(row)) {
        lines.emplace_back();
        std::string buttons;
        for (const Cell& cell : row) buttons += cellText(cell) + " ";
        const std::size_t used = width(buttons);
        // Spaces fill up to the width of the other rows: with a total of 40 and buttons taking 25,
        // 15 go in front. Wider buttons get none, which avoids an unsigned wrap.
        line += std::string(total > used ? total - used : 0, ' ') + buttons;
      } else {
        for (std::size_t i = 0; i < row.size(); ++i) {
          // The width of the line so far is the column where the focused cell starts, and the open
          // list is indented to it.
          if (row[i].node == focused()) listIndent = width(line);
          line += padded(cellText(row[i]), columns[i]) + "  ";
        }
      }
      lines.push_back(line);
      const auto* popup = focusedPopup();
      // The list goes right under the row that holds its popup, so the rows after it move down
      // while it is open.
      if (listOpen_ && popup != nullptr &&
          std::any_of(row.begin(), row.end(), [&](const Cell& c) { return c.node == popup; })) {
        for (std::string& item : listLines(*popup, listIndent)) lines.push_back(std::move(item));
      }
    }
    lines.emplace_back();
    lines.push_back(listOpen_ ? "  ↑/↓ choose · Enter pick · Esc close the list"
                              : "  Tab/↑/↓ move · ←/→ change · Space list · Enter OK · Esc Cancel");
    // Each pass goes to the top left corner, clears the screen and draws everything anew. Lines
    // end in \r\n because a raw terminal may not return to the first column on a line feed alone.
    std::string screen = "\x1b[H\x1b[2J";
    for (const std::string& line : lines) screen += line + "\x1b[K\r\n";
    return screen;
  }

  UI_Dialog& dialog_;
  std::vector<std::vector<Cell>> rows_;
  // Borrowed from the dialog, like the nodes in rows_, so the dialog must outlive this object.
  std::vector<UI_Node*> focusable_;
  // Stays below the size of focusable_ unless that is empty, which focused() checks before
  // indexing.
  std::size_t focus_ = 0;
  bool listOpen_ = false;
  std::int64_t highlight_ = -1;
};

}  // namespace

TerminalPresenter::TerminalPresenter(std::string device) : device_(std::move(device)) {}

bool TerminalPresenter::Available() const { return detail::isTerminal(device_); }

std::int32_t TerminalPresenter::Present(UI_Dialog& dialog) {
  TextDialog text(dialog);
  // Lives until Present returns, so the screen is restored on each way out, an exception that is
  // caught further up included.
  const Terminal terminal(device_);
  if (!terminal.usable()) {
    std::fprintf(stderr, "no terminal to show the dialog on (%s)\n", device_.c_str());
    return kDialogResultNone;
  }
  return text.run(terminal);
}

}  // namespace tovui::ui
