#pragma once

#include "cast_connection_info.h"

#include <QDialog>
#include <QList>

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

// Explains casting at a glance: this player at the top, the phone app at the bottom, and
// between them three chevrons lighting up one after another from the phone towards the player,
// looping for as long as the dialog exists. It has no tie to the cast server; its owner creates
// it, runs it modally and destroys it.
class CastInfoDialog : public QDialog {
    Q_OBJECT

public:
    explicit CastInfoDialog(QWidget *parent = nullptr);
    // With how to reach the receiver by hand, under the pictures.
    CastInfoDialog(const CastConnectionInfo &connection, QWidget *parent);

private:
    QWidget *buildHeader();
    void buildContent(QList<QGraphicsOpacityEffect *> &chevronEffects);
    void addPicture(const QString &resource, const QString &fallbackText);
    void addCentredText(const QString &text, const QString &objectName);
    void addConnectionLines(const CastConnectionInfo &connection);
    void startChevronAnimation(const QList<QGraphicsOpacityEffect *> &bottomToTop);

    QVBoxLayout *m_content = nullptr;
};
