#pragma once

#include <QByteArray>

class MpvEngine;

// Asks the engine for both views of a two-view (MV-HEVC) stream and packs them side by side,
// left view first, pairing the pictures by their view ids (so a missing picture of one view
// holds the pair back instead of pairing two pictures of the other). A file whose container
// lacks the second view's parameter sets loses that view at any seek away from its start: then
// only the base view is shown, in 2D, until it plays from the start again. GUI thread only.
class ViewPairing {
public:
    explicit ViewPairing(MpvEngine *engine) : m_engine(engine) {}

    // Pairs the views from now on. atStart: the file is playing from its first picture (where
    // the second view's parameter sets are). Returns whether both views show.
    bool pair(int leftView, int rightView, bool seekKeepsViews, bool atStart);
    // Back to the engine's own decoding (the base view alone), for the next file.
    void clear();
    // Before the engine seeks to target seconds (a frame step back is a seek away from the
    // start). Returns whether both views show after it. After a loss while playing the pair is
    // tried again: the second view may be whole elsewhere in the file.
    bool beforeSeek(double target);
    // The pair stopped coming while the file played (a second view damaged from some place
    // on): the base view alone from now on.
    void lostWhilePlaying();

    bool active() const { return m_active; }
    bool bothShown() const { return m_active && m_both; }

    // The engine's video filters for a pair and for the base view alone.
    static QByteArray pairFilter(int leftView, int rightView);
    static QByteArray baseFilter(int baseView);

private:
    void show(bool both, bool force = false);

    MpvEngine *m_engine;
    bool m_active = false;
    bool m_both = false;
    bool m_seekKeepsViews = false;
    bool m_lost = false;
    int m_left = 0;
    int m_right = 1;
};
