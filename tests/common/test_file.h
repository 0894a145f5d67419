// Writes a file for a test, making its folder first; fails the calling test when it cannot.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

inline void writeTestFile(const QString &path, const QByteArray &data = "x")
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(data), qint64(data.size()));
}
