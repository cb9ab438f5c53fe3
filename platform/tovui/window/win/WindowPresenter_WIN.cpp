// Dialogs as Win32 windows of the system's own controls. The node tree is laid out with the dialog font's
// metrics (DialogLayout), then each control becomes its child window: static texts STATIC controls, the OK
// button the default push button (Enter), the Cancel button the IDCANCEL one (Escape, as the close box is
// not), popups drop-down lists drawn here, so that disabled items show greyed and a check-style popup marks its
// current item. The window is modal to the host's window when the dialog names one.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ControlOrder.h"
#include "tovui/Dialog.h"
#include "tovui/DialogLayout.h"
#include "tovui/WindowPresenter.h"

namespace tovui::ui {

namespace {

using controls::UI_Popup;

constexpr double kDefaultFontSize = 11.0;
constexpr int kTextRoom = 6;     // a static text's margins
constexpr int kButtonRoom = 16;  // a push button's borders around its text
constexpr int kPopupRoom = 12;   // a drop-down list's borders and text margins, beside its arrow
constexpr int kCheckRoom = 16;   // the mark before a check-style popup's items
constexpr int kItemPadding = 4;  // above and below an item's text in a popup's list
constexpr int kFirstControlId = 1000;
constexpr int kStaticTextId = -1;  // texts send no commands
constexpr wchar_t kWindowClass[] = L"VarnWavDialogWindow";

std::wstring wide(const tovcore::UString& text) { return std::wstring(text.begin(), text.end()); }

// A push button reads '&' as the mark of its access key; the dialog's texts mean it literally.
std::wstring buttonLabel(const tovcore::UString& text) {
  std::wstring out;
  for (char16_t c : text) {
    if (c == u'&') out += L'&';
    out += static_cast<wchar_t>(c);
  }
  return out;
}

int pixels(double size) { return static_cast<int>(std::lround(size > 0 ? size : kDefaultFontSize)); }

// The system's message font at each pixel size the dialog asks for, made once each and deleted with the window.
class Fonts {
 public:
  Fonts() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) face_ = metrics.lfMessageFont;
  }
  ~Fonts() {
    for (const auto& [size, font] : fonts_) ::DeleteObject(font);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  HFONT at(double size) {
    const int height = pixels(size);
    auto found = fonts_.find(height);
    if (found != fonts_.end()) return found->second;
    LOGFONTW font = face_;
    font.lfHeight = -height;
    font.lfWidth = 0;
    HFONT made = ::CreateFontIndirectW(&font);
    if (made == nullptr) made = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    fonts_.emplace(height, made);
    return made;
  }

  SIZE measure(const std::wstring& text, double size) {
    HDC dc = ::GetDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, at(size));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return extent;
  }

 private:
  LOGFONTW face_{};
  std::map<int, HFONT> fonts_;
};

std::int32_t widthNeed(Fonts& fonts, const UI_Node& node) {
  if (const auto* text = dynamic_cast<const controls::UI_StaticText*>(&node)) {
    return fonts.measure(wide(text->GetText()), text->GetFontSize()).cx + kTextRoom;
  }
  if (const auto* button = dynamic_cast<const controls::UI_TextButton*>(&node)) {
    return fonts.measure(wide(button->GetText()), kDefaultFontSize).cx + kButtonRoom;
  }
  if (const auto* popup = dynamic_cast<const UI_Popup*>(&node)) {
    LONG widest = 0;
    for (std::int64_t i = 0; i < popup->GetItemCount(); ++i) {
      widest = std::max(widest, fonts.measure(wide(popup->GetItemText(i)), popup->GetFontSize()).cx);
    }
    const int mark = popup->GetItemCheckStyle() ? kCheckRoom : 0;
    return widest + mark + ::GetSystemMetrics(SM_CXVSCROLL) + kPopupRoom;
  }
  return 0;
}

// A popup's drop-down list, and its item that was current before the last change.
struct PopupControl {
  UI_Popup* popup;
  int id;
  int itemHeight;
  HWND list = nullptr;
  LRESULT current = CB_ERR;
};

struct WindowState {
  explicit WindowState(UI_Dialog* shown) : dialog(shown) {}

  UI_Dialog* dialog;
  Fonts fonts;
  HWND window = nullptr;
  HWND owner = nullptr;
  HWND okButton = nullptr;
  std::vector<PopupControl> popups;
  std::int32_t result = kDialogResultNone;
  bool open = true;

  PopupControl* popupWithId(UINT id) {
    for (PopupControl& popup : popups) {
      if (static_cast<UINT>(popup.id) == id) return &popup;
    }
    return nullptr;
  }

  void close(std::int32_t how) {
    if (!open) return;
    open = false;
    result = how;
    for (const PopupControl& popup : popups) popup.popup->SetValue(::SendMessageW(popup.list, CB_GETCURSEL, 0, 0));
    // The owner takes the activation back before the window goes, so that it is not left behind another program.
    if (owner != nullptr) ::EnableWindow(owner, TRUE);
    ::DestroyWindow(window);
  }
};

// A step of one item (the arrow keys) onto a disabled item goes on to the next enabled one that way; any other
// pick of a disabled item (the mouse, a typed letter) leaves the current item as it was.
void keepToEnabledItems(PopupControl& popup) {
  const LRESULT picked = ::SendMessageW(popup.list, CB_GETCURSEL, 0, 0);
  if (picked == CB_ERR || popup.popup->IsItemEnabled(picked)) {
    popup.current = picked;
    return;
  }
  const LRESULT direction = picked - popup.current;
  const bool step = popup.current != CB_ERR && (direction == 1 || direction == -1);
  for (LRESULT next = picked; step && next >= 0 && next < popup.popup->GetItemCount(); next += direction) {
    if (popup.popup->IsItemEnabled(next)) {
      popup.current = next;
      break;
    }
  }
  ::SendMessageW(popup.list, CB_SETCURSEL, static_cast<WPARAM>(popup.current), 0);
}

void drawItem(WindowState& state, const DRAWITEMSTRUCT& item) {
  PopupControl* popup = state.popupWithId(item.CtlID);
  if (popup == nullptr) return;
  const bool inList = (item.itemState & ODS_COMBOBOXEDIT) == 0;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool enabled = item.itemID != static_cast<UINT>(-1) && popup->popup->IsItemEnabled(item.itemID) &&
                       (item.itemState & ODS_DISABLED) == 0;
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(selected && enabled ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (item.itemID == static_cast<UINT>(-1)) return;
  RECT text = item.rcItem;
  text.left += 2;
  if (popup->popup->GetItemCheckStyle() && inList) {
    if (static_cast<LRESULT>(item.itemID) == ::SendMessageW(popup->list, CB_GETCURSEL, 0, 0)) {
      RECT mark{text.left, text.top, text.left + kCheckRoom - 2, text.bottom};
      ::DrawFrameControl(item.hDC, &mark, DFC_MENU, DFCS_MENUCHECK | DFCS_TRANSPARENT);
    }
    text.left += kCheckRoom;
  }
  ::SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, ::GetSysColor(!enabled   ? COLOR_GRAYTEXT
                                         : selected ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_WINDOWTEXT));
  const HGDIOBJ old = ::SelectObject(item.hDC, state.fonts.at(popup->popup->GetFontSize()));
  const std::wstring label = wide(popup->popup->GetItemText(item.itemID));
  ::DrawTextW(item.hDC, label.c_str(), static_cast<int>(label.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SelectObject(item.hDC, old);
  if ((item.itemState & ODS_FOCUS) != 0) ::DrawFocusRect(item.hDC, &item.rcItem);
}

void onCommand(WindowState& state, WPARAM wParam) {
  const UINT id = LOWORD(wParam);
  if (id == IDOK) {
    // Enter with no OK button, or a disabled one, does nothing.
    if (state.okButton != nullptr && ::IsWindowEnabled(state.okButton)) state.close(kDialogResultOK);
  } else if (id == IDCANCEL) {
    state.close(kDialogResultCancel);
  } else if (HIWORD(wParam) == CBN_SELCHANGE) {
    if (PopupControl* popup = state.popupWithId(id)) keepToEnabledItems(*popup);
  }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<WindowState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND: onCommand(*state, wParam); return 0;
    case WM_CLOSE:  // the close box, Alt+F4
      state->close(kDialogResultNone);
      return 0;
    case WM_DESTROY:  // also when its owner goes: the dialog ends as if closed, with no values to read back
      state->open = false;
      return 0;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (const PopupControl* popup = state->popupWithId(measure->CtlID)) measure->itemHeight = popup->itemHeight;
      return TRUE;
    }
    case WM_DRAWITEM: drawItem(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    default: return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

HINSTANCE thisLibrary() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&windowProc), &module);
  return module;
}

bool registerWindowClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = thisLibrary();
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND addChild(WindowState& state, const wchar_t* windowClass, const std::wstring& text, DWORD style,
              const UI_Rect& frame, int height, int id, double fontSize) {
  HWND child = ::CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, frame.left, frame.top,
                                 frame.width, height, state.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 thisLibrary(), nullptr);
  if (child != nullptr) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(state.fonts.at(fontSize)), FALSE);
  return child;
}

void addPopup(WindowState& state, UI_Popup& popup, const UI_Rect& frame, int id) {
  const int itemHeight = static_cast<int>(state.fonts.measure(L"Ag", popup.GetFontSize()).cy) + kItemPadding;
  state.popups.push_back(
      {&popup, id, itemHeight, nullptr, CB_ERR});  // before the list exists: it asks its item height at once
  const auto shown = static_cast<int>(std::min<std::int64_t>(popup.GetItemCount(), 12));
  HWND list = addChild(state, L"COMBOBOX", L"",
                       WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, frame,
                       frame.height + shown * itemHeight + 2, id, popup.GetFontSize());
  PopupControl& control = state.popups.back();
  control.list = list;
  if (list == nullptr) return;
  // The closed list shows its item in the layout's height.
  ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, frame.height - 6));
  for (std::int64_t i = 0; i < popup.GetItemCount(); ++i) {
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(popup.GetItemText(i)).c_str()));
  }
  control.current = ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(popup.GetValue()), 0);
  if (!popup.IsEnabled()) ::EnableWindow(list, FALSE);
}

void addButton(WindowState& state, const controls::UI_TextButton& node, const UI_Rect& frame, int id) {
  const bool ok = &node == state.dialog->GetOkButton();
  const bool cancel = &node == state.dialog->GetCancelButton();
  HWND button = addChild(state, L"BUTTON", buttonLabel(node.GetText()),
                         WS_TABSTOP | (ok ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), frame, frame.height,
                         ok       ? IDOK
                         : cancel ? IDCANCEL
                                  : id,
                         kDefaultFontSize);
  if (ok) state.okButton = button;
  if (button != nullptr && !node.IsEnabled()) ::EnableWindow(button, FALSE);
}

void addStaticText(WindowState& state, const controls::UI_StaticText& node, const UI_Rect& frame) {
  const DWORD side = node.GetAlignment() == 0 ? SS_RIGHT : node.GetAlignment() == 1 ? SS_CENTER : SS_LEFT;
  addChild(state, L"STATIC", wide(node.GetText()), SS_NOPREFIX | SS_CENTERIMAGE | side, frame, frame.height,
           kStaticTextId, node.GetFontSize());
}

// The window whose client area is the layout's size, centred on the work area.
HWND createWindow(WindowState& state, const UI_Rect& size) {
  constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  constexpr DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT bounds{0, 0, size.width, size.height};
  ::AdjustWindowRectEx(&bounds, style, FALSE, extendedStyle);
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  return ::CreateWindowExW(extendedStyle, kWindowClass, wide(state.dialog->GetTitle()).c_str(), style,
                           work.left + (work.right - work.left - width) / 2,
                           work.top + (work.bottom - work.top - height) / 2, width, height, state.owner, nullptr,
                           thisLibrary(), &state);
}

// Runs the window's messages until it closes; Tab, Enter and Escape work as in a dialog box. A quit message
// closes the window as the close box does, and is posted again for the loop it was meant for.
void runUntilClosed(WindowState& state) {
  MSG message{};
  while (state.open) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      state.close(kDialogResultNone);
      if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!::IsDialogMessageW(state.window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

}  // namespace

// A window can be shown where the process's window station is the visible one (not a service's), and where
// a window can be made at all (Wine without an X display makes none).
bool WindowPresenter::DisplayAvailable() {
  USEROBJECTFLAGS flags{};
  if (!::GetUserObjectInformationW(::GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, nullptr) ||
      (flags.dwFlags & WSF_VISIBLE) == 0) {
    return false;
  }
  HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, thisLibrary(), nullptr);
  if (probe == nullptr) return false;
  ::DestroyWindow(probe);
  return true;
}

std::int32_t WindowPresenter::Present(UI_Dialog& dialog) {
  if (!DisplayAvailable() || !registerWindowClass()) {
    std::fprintf(stderr, "no display to show the dialog on\n");
    return kDialogResultNone;
  }
  WindowState state(&dialog);
  const std::vector<PlacedNode> placed =
      LayOutDialog(dialog, [&](const UI_Node& node) { return widthNeed(state.fonts, node); });
  if (placed.empty()) return kDialogResultNone;
  HWND owner = static_cast<HWND>(dialog.GetParentWindow());
  state.owner = owner != nullptr && ::IsWindow(owner) ? owner : nullptr;
  state.window = createWindow(state, placed.front().frame);
  if (state.window == nullptr) {
    std::fprintf(stderr, "the dialog's window could not be made\n");
    return kDialogResultNone;
  }
  int id = kFirstControlId;
  for (const PlacedNode& control : ControlsInReadingOrder(placed)) {
    if (auto* popup = dynamic_cast<UI_Popup*>(control.node)) {
      addPopup(state, *popup, control.frame, id++);
    } else if (const auto* button = dynamic_cast<const controls::UI_TextButton*>(control.node)) {
      addButton(state, *button, control.frame, id++);
    } else if (const auto* text = dynamic_cast<const controls::UI_StaticText*>(control.node)) {
      addStaticText(state, *text, control.frame);
    }
  }
  if (state.owner != nullptr) ::EnableWindow(state.owner, FALSE);
  ::ShowWindow(state.window, SW_SHOW);
  ::SetForegroundWindow(state.window);
  if (HWND first = ::GetNextDlgTabItem(state.window, nullptr, FALSE)) ::SetFocus(first);
  runUntilClosed(state);
  return state.result;
}

}  // namespace tovui::ui
