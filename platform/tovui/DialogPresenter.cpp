/*
 * Keeps one shared presenter pointer, null at first; setting it returns the previous pointer and
 * deletes nothing.
 */
#include "tovui/DialogPresenter.h"

#include <atomic>

namespace tovui::ui {

namespace {
std::atomic<DialogPresenter*> sPresenter{nullptr};
}

DialogPresenter::~DialogPresenter() = default;

DialogPresenter* SetDialogPresenter(DialogPresenter* presenter) { return sPresenter.exchange(presenter); }
DialogPresenter* GetDialogPresenter() { return sPresenter.load(); }

}  // namespace tovui::ui
