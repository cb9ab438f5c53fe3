// The settings dialog as a Win32 window, on an X display of its own under Wine (tests/windows/with-display):
// a second thread finds the window and works it with the keys and clicks a user gives it, through the
// messages Windows sends for them, while the presenter runs the window on the test's thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/PluginModule.h"
#include "tovui/Dialog.h"
#include "tovui/WindowPresenter.h"

namespace varntest {
namespace {

using namespace std::chrono_literals;
using tovui::controls::UI_Popup;
using tovui::ui::kDialogResultCancel;
using tovui::ui::kDialogResultNone;
using tovui::ui::kDialogResultOK;

std::vector<HWND> childrenOfClass(HWND window, const wchar_t* windowClass) {
  std::vector<HWND> found;
  for (HWND child = ::FindWindowExW(window, nullptr, windowClass, nullptr); child != nullptr;
       child = ::FindWindowExW(window, child, windowClass, nullptr)) {
    found.push_back(child);
  }
  return found;
}

std::wstring textOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A click inside a button: down and up at its top left corner.
void click(HWND button) {
  ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

void press(HWND target, WPARAM key) {
  ::PostMessageW(target, WM_KEYDOWN, key, 1);
  ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

class WindowPresenter : public ::testing::Test {
 protected:
  WindowPresenter()
      : module(VARNWAV_MODULE_PATH), resources(module.handle()),
        dialog(tovui::MakeRef<tovui::ui::UI_ArchivedDialog>(nullptr, &resources, "FormatOptions", u"WAV Settings",
                                                            nullptr, true, false, tovui::ui::UI_Point{}, nullptr, false,
                                                            tovui::ui::UI_WindowLevel{})),
        sampleType(popup("SampleTypePopupID")), largeFiles(popup("4GBPlusSupportPopupID")) {
    // The sample types and the buttons, as the plug-in's settings put them in.
    for (const char16_t* name : {u"8-bit Integer", u"16-bit Integer", u"24-bit Integer", u"32-bit Floating Point"}) {
      sampleType.AddItem(name);
    }
    sampleType.SetValue(0);
    sampleType.SetItemCheckStyle(true);
    largeFiles.SetItemCheckStyle(true);
    dialog->SetOkButton(dynamic_cast<tovui::controls::UI_Button*>(dialog->GetNodeForID("OKButtonID").get()));
    dialog->SetCancelButton(dynamic_cast<tovui::controls::UI_Button*>(dialog->GetNodeForID("CancelButtonID").get()));
  }
  ~WindowPresenter() override { dialog.reset(); }

  UI_Popup& popup(const char* id) const {
    auto* found = dynamic_cast<UI_Popup*>(dialog->GetNodeForID(id).get());
    if (found == nullptr) throw std::runtime_error(std::string("no popup ") + id);
    return *found;
  }

  // Presents the dialog while `user` works the window from another thread; the dialog's result.
  std::int32_t presentWhile(const std::function<void(HWND)>& user) {
    const DWORD presenting = ::GetCurrentThreadId();
    std::thread driver([&] {
      HWND window = nullptr;
      // Shown once its controls are all there.
      for (auto waited = 0ms; window == nullptr && waited < 20s; waited += 50ms) {
        window = ::FindWindowW(L"VarnWavDialogWindow", L"WAV Settings");
        if (window != nullptr && !::IsWindowVisible(window)) window = nullptr;
        if (window == nullptr) std::this_thread::sleep_for(50ms);
      }
      if (window == nullptr) {
        ADD_FAILURE() << "the dialog's window did not show";
        ::PostThreadMessageW(presenting, WM_QUIT, 0, 0);  // ends the presenter's wait
        return;
      }
      user(window);
      for (auto waited = 0ms; ::IsWindow(window) && waited < 10s; waited += 50ms) std::this_thread::sleep_for(50ms);
      if (::IsWindow(window)) {
        ADD_FAILURE() << "the dialog's window stayed open";
        ::PostThreadMessageW(presenting, WM_QUIT, 0, 0);
      }
    });
    tovui::ui::WindowPresenter presenter;
    const std::int32_t result = presenter.Present(*dialog);
    driver.join();
    MSG quit{};
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the driver's, when the window would not go
    return result;
  }

  varnhost::PluginModule module;
  tovui::OS_ResourceManager resources;
  tovui::RefPtr<tovui::ui::UI_ArchivedDialog> dialog;
  UI_Popup& sampleType;
  UI_Popup& largeFiles;
};

TEST_F(WindowPresenter, ShowsEveryControlWithItsWholeTextInsideTheWindow) {
  std::vector<std::wstring> texts;
  std::vector<std::wstring> buttons;
  const std::int32_t result = presentWhile([&](HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    HDC dc = ::GetDC(window);
    for (HWND text : childrenOfClass(window, L"Static")) {
      texts.push_back(textOf(text));
      const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(text, WM_GETFONT, 0, 0)));
      SIZE extent{};
      ::GetTextExtentPoint32W(dc, texts.back().c_str(), static_cast<int>(texts.back().size()), &extent);
      ::SelectObject(dc, old);
      RECT frame{};
      ::GetWindowRect(text, &frame);
      EXPECT_GE(frame.right - frame.left, extent.cx) << "clipped: " << texts.back().size() << " characters";
    }
    ::ReleaseDC(window, dc);
    for (HWND button : childrenOfClass(window, L"Button")) buttons.push_back(textOf(button));
    for (HWND child : childrenOfClass(window, nullptr)) {
      RECT frame{};
      ::GetWindowRect(child, &frame);
      ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 1);
      EXPECT_GE(frame.left, client.left);
      EXPECT_GE(frame.top, client.top);
    }
    EXPECT_EQ(childrenOfClass(window, L"ComboBox").size(), 2u);
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(result, kDialogResultNone);  // the close box
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(buttons, (std::vector<std::wstring>{L"OK", L"Cancel"}));
}

TEST_F(WindowPresenter, TheArrowKeysStepOverADisabledItemAndOkKeepsThePick) {
  sampleType.DisableItem(1, true);
  const std::int32_t result = presentWhile([&](HWND window) {
    HWND list = childrenOfClass(window, L"ComboBox").at(0);
    press(list, VK_DOWN);  // onto item 1, which is disabled: on to 2
    for (auto waited = 0ms; ::SendMessageW(list, CB_GETCURSEL, 0, 0) == 0 && waited < 5s; waited += 20ms) {
      std::this_thread::sleep_for(20ms);
    }
    click(::GetDlgItem(window, IDOK));
  });
  EXPECT_EQ(result, kDialogResultOK);
  EXPECT_EQ(sampleType.GetValue(), 2);
}

TEST_F(WindowPresenter, APickedDisabledItemLeavesTheCurrentOne) {
  sampleType.DisableItem(3, true);
  const std::int32_t result = presentWhile([&](HWND window) {
    HWND list = childrenOfClass(window, L"ComboBox").at(0);
    // A click on an item of the open list selects it, and tells the window.
    ::SendMessageW(list, CB_SETCURSEL, 3, 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    click(::GetDlgItem(window, IDOK));
  });
  EXPECT_EQ(result, kDialogResultOK);
  EXPECT_EQ(sampleType.GetValue(), 0);
}

TEST_F(WindowPresenter, EnterIsOkAndEscapeIsCancel) {
  struct Case {
    WPARAM key;
    std::int32_t result;
  };
  for (const Case& c : {Case{VK_RETURN, kDialogResultOK}, Case{VK_ESCAPE, kDialogResultCancel}}) {
    const std::int64_t before = largeFiles.GetValue();
    const std::int32_t result = presentWhile([&](HWND window) {
      // The keys go to the control with the focus, the first in reading order, as a user's would.
      press(childrenOfClass(window, L"ComboBox").at(0), c.key);
    });
    EXPECT_EQ(result, c.result) << c.key;
    EXPECT_EQ(largeFiles.GetValue(), before) << c.key;
  }
}

// Run without a display (Wine without one makes no window): the dialog closes with no result.
TEST(WindowWithoutDisplay, ClosesTheDialogWithNoResult) {
  varnhost::PluginModule module(VARNWAV_MODULE_PATH);
  tovui::OS_ResourceManager resources(module.handle());
  auto dialog = tovui::MakeRef<tovui::ui::UI_ArchivedDialog>(nullptr, &resources, "FormatOptions", u"WAV Settings",
                                                             nullptr, true, false, tovui::ui::UI_Point{}, nullptr,
                                                             false, tovui::ui::UI_WindowLevel{});
  EXPECT_FALSE(tovui::ui::WindowPresenter::DisplayAvailable());
  tovui::ui::WindowPresenter presenter;
  EXPECT_EQ(presenter.Present(*dialog), kDialogResultNone);
}

}  // namespace
}  // namespace varntest
