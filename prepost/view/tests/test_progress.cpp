// The progress indicator: wrap-round and hiding, on a status bar that may be disabled.
#include "prepost/view/Progress.h"
#include "prepost/model/Defaults.h"

#include "BlockModel.h"

#include <gtest/gtest.h>

#include "platform/ui/Form.h"

#include <limits>

namespace kv::prepost {
namespace {

TEST(Progress, fractionsShowWrapOrHide)
{
    struct Case { const char* name; double fraction; bool visible; double width; };
    const Case cases[] = {
        {"tiny-hides", 0.005, false, 1215},
        {"zero-hides", 0.0, false, 1215},
        {"full", 1.0, true, 1215},
        {"half", 0.5, true, 607.5},
        {"wraps-to-a-fifth", 1.2, true, 243},
        {"sliver-after-wrap", 1.005, true, 0.005 * 1215},
        {"whole-number-stays-full", 2.0, true, 1215},
        {"far-beyond-one", 1e6 + 0.25, true, 0.25 * 1215},
        {"nan-hides", std::numeric_limits<double>::quiet_NaN(), false, 1215},
        {"infinity-hides", std::numeric_limits<double>::infinity(), false, 1215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgressShape p = progressShape(c.fraction);
        EXPECT_EQ(p.visible, c.visible);
        EXPECT_NEAR(p.widthTwips, c.width, 1e-6);
        // The model's own indicator value wraps the same way.
        ModelStore s = test::freshStore();
        prepost::showProgress(s, c.fraction);
        EXPECT_NEAR(s.window.progress, c.visible ? c.width / 1215 : 0.0, 1e-9);
    }
}

TEST(Progress, disabledStatusBarChangesNothing)
{
    ModelStore s = test::freshStore();
    ui::Form f("frmMain");
    ui::PictureBox pctStatus{f, "pctStatus"};
    ui::Shape shpTimind{f, "shpTimind", &pctStatus};
    shpTimind.visible = false;
    shpTimind.width = 100;
    pctStatus.enabled = false;
    showProgress(s, pctStatus, shpTimind, 0.5);
    EXPECT_FALSE(shpTimind.visible);
    EXPECT_EQ(shpTimind.width, 100);

    pctStatus.enabled = true;
    showProgress(s, pctStatus, shpTimind, 1.2);
    EXPECT_TRUE(shpTimind.visible);
    EXPECT_NEAR(shpTimind.width, 243, 1e-9);
    showProgress(s, pctStatus, shpTimind, 0);
    EXPECT_FALSE(shpTimind.visible);
    EXPECT_EQ(shpTimind.width, 1215);
}

} // namespace
} // namespace kv::prepost
