#include "control_styles.h"

QString windowStyleSheet()
{
    return QStringLiteral("QWidget#root { background-color: #00101E; border: 1px solid #888; "
                          "border-radius: 10px; }\n"
                          "QLabel, QSlider, QRadioButton, QGroupBox, QCheckBox { color: #ddd; }\n"
                          "QLineEdit { background:#00202E; border:1px solid #888; "
                          "border-radius:4px; padding:5px; color:#ddd; }\n"
                          "QLineEdit:focus { border-color:#888; }\n");
}

QString groupBoxStyleSheet(int titleLeft)
{
    // The title sits inside the box's top margin, across the frame line: drawn any higher, its
    // upper half would be cut off.
    return QStringLiteral("QGroupBox { font-size:10px; margin-top:6px; margin-bottom:5px; "
                          "border:1px solid #888; border-radius:4px; }\n"
                          "QGroupBox::title { subcontrol-origin: margin; left:%1px; top:0px; "
                          "padding:0 4px; color:#ddd; }\n")
        .arg(titleLeft);
}

QString comboStyleSheet(const QString &borderDeclaration)
{
    return QStringLiteral("QComboBox { background:#00101E; %1 padding:3px 3px; color:#ddd; }\n"
                          "QComboBox::drop-down { border:none; width:10px; }\n"
                          // A styled drop-down draws no arrow of its own.
                          "QComboBox::down-arrow { image: url(:/icons/down_arrow.svg); "
                          "width:8px; height:5px; }\n"
                          "QComboBox QAbstractItemView { background:#00101E; border:1px solid "
                          "#888; color:#ddd; selection-background-color:#002B3D; }\n")
        .arg(borderDeclaration);
}

QString plainButtonStyleSheet()
{
    return QStringLiteral("QPushButton { padding:7px; }");
}

QString flatButtonStyleSheet()
{
    return QStringLiteral("QPushButton { border:none; }");
}

QString statusLabelStyleSheet()
{
    return QStringLiteral("QLabel { color:#bbb; padding-left:0px; }");
}
