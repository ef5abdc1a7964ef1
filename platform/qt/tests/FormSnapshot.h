#pragma once
// For tests on the Qt host: a form's client area saved as a PNG file in the test folder
// (KV_TEST_TMP), with a count of its inked pixels to show that it is not blank.
#include "platform/qt/QtHost.h"
#include "platform/ui/Form.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kv::qt::testing {

/// Saves the client area of `form` as it shows now to KV_TEST_TMP/`file` (folders made as
/// needed) and returns how many of its pixels differ from the paper, the colour next to its
/// bottom-right corner.
inline int saveClientInk(QtHost& host, const ui::Form& form, const std::string& file)
{
    const QImage shot = host.grabClient(form);
    const std::filesystem::path png = std::filesystem::path(KV_TEST_TMP) / file;
    std::filesystem::create_directories(png.parent_path());
    EXPECT_TRUE(shot.save(QString::fromStdString(png.string()))) << png;
    if (shot.isNull())
        return 0;
    const QRgb paper = shot.pixel(shot.width() - 2, shot.height() - 2);
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += shot.pixel(x, y) != paper ? 1 : 0;
    return ink;
}

/// Shows `form`, saves its client area as saveClientInk does, checks that the picture is as
/// wide as the form's client area and holds more than 500 inked pixels, and unloads the form.
inline void snapshotForm(QtHost& host, ui::Form& form, const std::string& file)
{
    form.show();
    host.syncAll();
    EXPECT_EQ(host.grabClient(form).width(), static_cast<int>(form.clientWidth() / 15)) << file;
    EXPECT_GT(saveClientInk(host, form, file), 500) << file;
    form.unload();
}

} // namespace kv::qt::testing
