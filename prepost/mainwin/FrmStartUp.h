#pragma once
// The start-up picture: the program's first window, shown for two seconds before the main
// window opens.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace kv::mainwin {

class FrmStartUp : public ui::Form {
public:
    /// `next` is shown (modeless) when the picture has been up for its two seconds.
    explicit FrmStartUp(ui::Form& next);
    ui::Label lblTitle{*this, "lblTitle"};
    ui::Label lblSub{*this, "lblSub"};
    ui::Timer Timer1{*this, "Timer1"};

private:
    ui::Form& next_;
};

} // namespace kv::mainwin
