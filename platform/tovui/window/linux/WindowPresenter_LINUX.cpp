// Dialogs as FLTK windows. The node tree is laid out with FLTK's font metrics (DialogLayout), then each control
// becomes its widget: static texts boxes, the OK button a return button (Enter), the Cancel button a button
// with the Escape shortcut, popups choices whose menu items carry the popup's enabled states and check style.
#include "tovui/WindowPresenter.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ControlOrder.h"
#include "tovui/Dialog.h"
#include "tovui/DialogLayout.h"

namespace tovui::ui {

namespace {

using controls::UI_Popup;

constexpr double kDefaultFontSize = 11.0;
constexpr int kPopupArrowRoom = 36;   // the choice's arrow and its borders
constexpr int kReturnGlyphRoom = 24;  // the return arrow FLTK draws on the default button

Fl_Fontsize fontSize(double size) { return static_cast<Fl_Fontsize>(std::lround(size > 0 ? size : kDefaultFontSize)); }

// FLTK reads '&' as a shortcut mark and a leading '@' as a symbol; the dialog's texts mean them literally.
std::string label(const tovcore::UString& text) {
  std::string out;
  for (char c : tovcore::UTF16ToUTF8(text)) {
    if (c == '&' || c == '@') out += c;
    out += c;
  }
  return out;
}

int textWidth(const tovcore::UString& text, double size) {
  fl_font(FL_HELVETICA, fontSize(size));
  return static_cast<int>(std::ceil(fl_width(tovcore::UTF16ToUTF8(text).c_str())));
}

std::int32_t widthNeed(const UI_Dialog& dialog, const UI_Node& node) {
  if (const auto* text = dynamic_cast<const controls::UI_StaticText*>(&node)) {
    return textWidth(text->GetText(), text->GetFontSize()) + 6;
  }
  if (const auto* button = dynamic_cast<const controls::UI_TextButton*>(&node)) {
    const int glyph = &node == dialog.GetOkButton() ? kReturnGlyphRoom : 0;
    return textWidth(button->GetText(), kDefaultFontSize) + 16 + glyph;
  }
  if (const auto* popup = dynamic_cast<const UI_Popup*>(&node)) {
    int widest = 0;
    for (std::int64_t i = 0; i < popup->GetItemCount(); ++i) {
      widest = std::max(widest, textWidth(popup->GetItemText(i), popup->GetFontSize()));
    }
    return widest + kPopupArrowRoom;
  }
  return 0;
}

// A popup's menu, kept alive for as long as its choice shows it.
struct PopupMenu {
  UI_Popup* popup;
  Fl_Choice* choice;
  std::vector<std::string> texts;
  std::vector<Fl_Menu_Item> items;
};

struct WindowState {
  UI_Dialog* dialog;
  Fl_Double_Window* window = nullptr;
  std::vector<std::unique_ptr<PopupMenu>> menus;
  std::int32_t result = kDialogResultNone;

  void close(std::int32_t how) {
    result = how;
    for (const auto& menu : menus) menu->popup->SetValue(menu->choice->value());
    window->hide();
  }
};

void onOk(Fl_Widget*, void* state) { static_cast<WindowState*>(state)->close(kDialogResultOK); }
void onCancel(Fl_Widget*, void* state) { static_cast<WindowState*>(state)->close(kDialogResultCancel); }
// The close box, or Escape when the dialog has no Cancel button.
void onWindowClose(Fl_Widget*, void* state) {
  const bool escape = Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape;
  static_cast<WindowState*>(state)->close(escape ? kDialogResultCancel : kDialogResultNone);
}

void addPopup(WindowState& state, UI_Popup& popup, const UI_Rect& frame) {
  auto menu = std::make_unique<PopupMenu>();
  menu->popup = &popup;
  menu->choice = new Fl_Choice(frame.left, frame.top, frame.width, frame.height);
  const Fl_Fontsize size = fontSize(popup.GetFontSize());
  menu->choice->textsize(size);
  menu->texts.reserve(static_cast<std::size_t>(popup.GetItemCount()));
  for (std::int64_t i = 0; i < popup.GetItemCount(); ++i) {
    menu->texts.push_back(label(popup.GetItemText(i)));
    int flags = popup.IsItemEnabled(i) ? 0 : FL_MENU_INACTIVE;
    // The check style: radio items, whose mark FLTK keeps on the picked one.
    if (popup.GetItemCheckStyle()) flags |= FL_MENU_RADIO | (i == popup.GetValue() ? FL_MENU_VALUE : 0);
    menu->items.push_back({menu->texts.back().c_str(), 0, nullptr, nullptr, flags, FL_NORMAL_LABEL, FL_HELVETICA, size,
                           FL_FOREGROUND_COLOR});
  }
  menu->items.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
  menu->choice->menu(menu->items.data());
  menu->choice->value(static_cast<int>(popup.GetValue()));
  if (!popup.IsEnabled()) menu->choice->deactivate();
  state.menus.push_back(std::move(menu));
}

void addButton(WindowState& state, const controls::UI_TextButton& node, const UI_Rect& frame) {
  Fl_Button* button = &node == state.dialog->GetOkButton()
                          ? new Fl_Return_Button(frame.left, frame.top, frame.width, frame.height)
                          : new Fl_Button(frame.left, frame.top, frame.width, frame.height);
  button->copy_label(label(node.GetText()).c_str());
  button->labelsize(fontSize(kDefaultFontSize));
  if (&node == state.dialog->GetOkButton()) button->callback(onOk, &state);
  if (&node == state.dialog->GetCancelButton()) {
    button->shortcut(FL_Escape);
    button->callback(onCancel, &state);
  }
  if (!node.IsEnabled()) button->deactivate();
}

void addStaticText(const controls::UI_StaticText& node, const UI_Rect& frame) {
  auto* box = new Fl_Box(FL_NO_BOX, frame.left, frame.top, frame.width, frame.height, nullptr);
  box->copy_label(label(node.GetText()).c_str());
  box->labelsize(fontSize(node.GetFontSize()));
  const Fl_Align side = node.GetAlignment() == 0   ? FL_ALIGN_RIGHT
                        : node.GetAlignment() == 1 ? FL_ALIGN_CENTER
                                                   : FL_ALIGN_LEFT;
  box->align(side | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
}

}  // namespace

namespace {

// A server that resets when its last client leaves refuses connections for a moment meanwhile: a connection
// tried then is tried again a few times before the display counts as absent.
constexpr int kConnectAttempts = 20;
constexpr auto kConnectRetryDelay = std::chrono::milliseconds(50);

// The one connection to the display, made once and handed to FLTK, which keeps it for the life of the
// process: a probe that closed its own connection could leave the server without clients, and the window
// that follows would meet the reset.
bool connectToDisplay() {
  if (fl_display != nullptr) return true;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kConnectRetryDelay);
    if (Display* display = XOpenDisplay(nullptr)) {
      fl_open_display(display);
      return true;
    }
  }
  return false;
}

}  // namespace

bool WindowPresenter::DisplayAvailable() { return connectToDisplay(); }

std::int32_t WindowPresenter::Present(UI_Dialog& dialog) {
  // FLTK ends the process when it cannot open its display; ask first.
  if (!connectToDisplay()) {
    std::fprintf(stderr, "no display to show the dialog on\n");
    return kDialogResultNone;
  }
  Fl::scheme("gtk+");
  const std::vector<PlacedNode> placed =
      LayOutDialog(dialog, [&](const UI_Node& node) { return widthNeed(dialog, node); });
  if (placed.empty()) return kDialogResultNone;
  const UI_Rect size = placed.front().frame;

  WindowState state{&dialog, nullptr, {}, kDialogResultNone};
  const std::string title = tovcore::UTF16ToUTF8(dialog.GetTitle());
  state.window = new Fl_Double_Window(size.width, size.height);
  const std::unique_ptr<Fl_Double_Window> window(state.window);
  window->copy_label(title.c_str());
  for (const PlacedNode& control : ControlsInReadingOrder(placed)) {
    if (auto* popup = dynamic_cast<UI_Popup*>(control.node)) {
      addPopup(state, *popup, control.frame);
    } else if (const auto* button = dynamic_cast<const controls::UI_TextButton*>(control.node)) {
      addButton(state, *button, control.frame);
    } else if (const auto* text = dynamic_cast<const controls::UI_StaticText*>(control.node)) {
      addStaticText(*text, control.frame);
    }
  }
  window->end();
  window->callback(onWindowClose, &state);
  window->set_modal();
  window->position((Fl::w() - size.width) / 2, (Fl::h() - size.height) / 2);
  window->show();
  while (window->shown()) Fl::wait();
  return state.result;
}

}  // namespace tovui::ui
