#pragma once

#include <QString>

struct ControlPanel;
class PlaybackModel;
class QObject;

// Tooltips for the controls whose picture alone does not say what they do.
void addControlToolTips(ControlPanel &ui);

// Whether text names an online stream (web and streaming schemes) rather than a local file.
bool looksLikeOnlineAddress(const QString &text);

// The stream-quality selector only where it means something: while the URL field holds an
// online address or the loaded media is one. The play button's tooltip follows its icon.
void followMediaKind(ControlPanel &ui, PlaybackModel *model, QObject *context);
