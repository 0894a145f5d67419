#pragma once

#include <QString>

// Style sheets of the control window. Colours: panel #00101E, fields #00202E, borders #888,
// text #ddd, status text #bbb, selected list row #002B3D.

// Set on the window itself, so every child inherits it.
QString windowStyleSheet();
// For a group box whose title starts titleLeft pixels in.
QString groupBoxStyleSheet(int titleLeft);
// For a combo box; borderDeclaration is the box's own border rule.
QString comboStyleSheet(const QString &borderDeclaration);

QString plainButtonStyleSheet();
QString flatButtonStyleSheet();
QString statusLabelStyleSheet();
