/*
 * Checks how a particles widget draws in the two panes, where it places its effects and how it
 * takes styles. The fixture writes a particle file, imports it into the global manager and steps a
 * manual clock, so that an effect emits only when a test polls. Drawing is checked twice: as a
 * list of recorded painter calls, and as pixels read back after a real draw.
 */
#include <tests/graphics/gl/resourcegltest.h>

#include <framework/graphics/particlemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/math.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uiparticles.h>
#include <tests/platform/logcapture.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>
#include <tests/support/recordingpainter.h>

namespace {

// A particles widget at (100, 100), 100 x 100 with a padding of 10 and a blue background, and
// an effect "dot" of one resting 10 x 10 green particle emitted at the effect's origin.
class Particles : public ResourceGlTest
{
protected:
    // The base set-up comes first, then Lua and the UI functions registered in it. The random seed
    // is fixed so that runs repeat, and the particle file must be written before it can be
    // imported.
    void SetUp() override
    {
        ResourceGlTest::SetUp();
        g_lua.init();
        registerUiLuaFunctions();
        stdext::set_random_seed(24);
        write("particles/dot.qzps", "Particle\n  name: green\n  size: 10 10\n  duration: 100\n  velocity: 0\n"
                                    "  acceleration: 0\n  position-radius: 0\n  colors: green\n"
                                    "Effect\n  name: dot\n  System\n    Emitter\n      particle-type: green\n"
                                    "      burst-count: 1\n      position: 0 0\n");
        ASSERT_TRUE(g_particles.importParticle("/particles/dot"));
        m_widget->setRect(Rect(100, 100, 100, 100));
        m_widget->setPadding(10);
        m_widget->setBackgroundColor(Color::blue);
    }
    // Undoes the set-up in reverse: the dispatcher is pumped while everything still exists, and
    // the Lua state closes only after the widget is destroyed.
    void TearDown() override
    {
        pumpDispatcher(2);
        m_widget->destroy();
        g_particles.terminate();
        g_lua.closeLuaState();
        ResourceGlTest::TearDown();
    }

    // Adds the effect and lets the manager emit its particle.
    void addDot()
    {
        m_widget->addEffect("dot");
        m_clock.setMillis(17);
        g_particles.poll();
    }

    // Wraps a single property in a style node and hands it to the widget's own style handler, so a
    // test can change one property at a time.
    void applyStyle(const std::string& key, const std::string& value)
    {
        const QZMLNodePtr style = QZMLNode::create("Particles");
        style->addChild(QZMLNode::create(key, value));
        m_widget->onStyleApply("Particles", style);
    }

    // Overwrites the alpha that was read, so that background tests compare colours only.
    Pixel rgb(int x, int y) const
    {
        Pixel p = pixel(x, y);
        p[3] = 255;
        return p;
    }

    static constexpr Pixel kRed{255, 0, 0, 255};
    static constexpr Pixel kGreen{0, 255, 0, 255};
    static constexpr Pixel kBlue{0, 0, 255, 255};
    static constexpr Pixel kBlack{0, 0, 0, 255};

    ManualClock m_clock;
    UIParticlesPtr m_widget{new UIParticles};
};

} // namespace

TEST_F(Particles, ForegroundPaneGetsAHoleAndTheBackgroundPaneTheLookAndTheParticles)
{
    addDot();
    RecordingPainter painter;
    m_widget->drawSelf(Fw::ForegroundPane);
    EXPECT_EQ(painter.take(), (std::vector<std::string>{"setColor #00000000", "drawFilledRect 100,100,199,199"}));

    // The clip rectangle is the widget's 100..199 less the padding of 10 on each side, hence
    // 110..189. After the translation a particle of size 10 is centred on the origin and covers
    // -5..4.
    const std::vector<std::string> background = {
        "setColor #0000ffff", "drawFilledRect 100,100,199,199", "saveAndResetState",
        "setColor #ffffffff", "setClipRect 110,110,189,189",    "translate",
        "setColor #00ff00ff", "drawFilledRect -5,-5,4,4",       "restoreSavedState"};
    m_widget->drawSelf(Fw::BackgroundPane);
    EXPECT_EQ(painter.take(), background);
    m_widget->drawSelf(Fw::BothPanes);
    EXPECT_EQ(painter.take(), background) << "one pass of both panes makes no hole";
}

TEST_F(Particles, PixelsOfTheTwoPanes)
{
    addDot();
    // The foreground pane: whatever was there becomes transparent black inside the widget.
    m_painter->setAlphaWriting(true);
    // Red makes the edge of the hole visible: pixels inside turn to zero, while (99, 150), just
    // left of the widget, must stay red. Alpha writing is on because the hole's alpha is checked
    // too.
    m_painter->clear(Color::red);
    m_widget->drawSelf(Fw::ForegroundPane);
    EXPECT_EQ(pixel(150, 150), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(101, 101), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(rgb(99, 150), kRed);
    m_painter->setAlphaWriting(false);

    // The background pane: the background, and the particle centred on the widget's centre
    // (149, 149): it covers 144..153.
    m_painter->clear(Color::black);
    m_widget->drawSelf(Fw::BackgroundPane);
    EXPECT_EQ(rgb(144, 144), kGreen);
    EXPECT_EQ(rgb(153, 153), kGreen);
    // One pixel outside the particle on the diagonal, which pins its size and its centre exactly.
    EXPECT_EQ(rgb(143, 143), kBlue);
    EXPECT_EQ(rgb(154, 154), kBlue);
    EXPECT_EQ(rgb(101, 101), kBlue);
    EXPECT_EQ(rgb(99, 99), kBlack);
}

TEST_F(Particles, ReferencePositionMovesTheOriginAndThePaddingClips)
{
    applyStyle("reference-pos", "0 1");
    EXPECT_EQ(m_widget->getReferencePos(), PointF(0.0f, 1.0f));
    addDot();
    m_painter->clear(Color::black);
    m_widget->drawSelf(Fw::BackgroundPane);
    // Emitted at (100, 200): only its part inside the padding rect (from 110) would show, and
    // none of it lies there.
    EXPECT_EQ(rgb(102, 197), kBlue);

    // No poll happens between the two draws, so the reference position has to act at draw time, on
    // the particle that is already alive.
    applyStyle("reference-pos", "0.15 0.85");
    m_painter->clear(Color::black);
    m_widget->drawSelf(Fw::BackgroundPane);
    // Emitted at (115, 185): covers 110..119 and 180..189, cut at the padding rect's edge 110.
    EXPECT_EQ(rgb(111, 181), kGreen);
    EXPECT_EQ(rgb(119, 189), kGreen);
    EXPECT_EQ(rgb(109, 181), kBlue);

    // A value that is not a pair of numbers is an error and does not fall back to a default.
    EXPECT_THROW(applyStyle("reference-pos", "left"), stdext::exception);
}

TEST_F(Particles, EffectsComeFromTheStyleAndUnknownOnesAreLogged)
{
    applyStyle("effect", "dot");
    applyStyle("effect", "dot");
    EXPECT_EQ(m_widget->getEffects().size(), 2u) << "each application adds one";

    // Capturing must start before the call whose message is looked for.
    LogCapture log;
    m_widget->addEffect("missing");
    EXPECT_EQ(m_widget->getEffects().size(), 2u);
    const std::vector<std::string>& lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("failed to create effect 'missing'"), std::string::npos) << lines.back();

    // A finished effect stays and draws nothing.
    m_clock.setMillis(17);
    // The first poll starts both effects and the second comes late enough for them to end; the
    // widget must still list the two.
    g_particles.poll();
    m_clock.setMillis(1000);
    g_particles.poll();
    EXPECT_EQ(m_widget->getEffects().size(), 2u);
}
