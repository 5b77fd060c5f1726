#pragma once

#include "services/Dialogs.h"

class QWidget;

namespace zav::ui {

// The dialog service on screen: Qt message boxes with Portuguese buttons.
class QtDialogs : public Dialogs {
public:
    Answer show(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;

    // The narrowest window whose title bar shows `title` whole.
    static int titleWidth(const QString& title);
};

}  // namespace zav::ui
