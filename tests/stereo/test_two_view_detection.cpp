// Two-view (MV-HEVC) streams: the layers read from NAL unit headers, the choice between a pair
// and the base view in 2D, and the probe on clips made at test time.

#include "hevc_layers.h"
#include "stereo_detector.h"
#include "two_view_clips.h"
#include "two_view_rule.h"

#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A NAL unit's two header bytes for a type and layer, with temporal id 1, and a payload byte.
Bytes unit(int type, int layer)
{
    return {std::uint8_t((type << 1) | (layer >> 5)), std::uint8_t(((layer & 31) << 3) | 1), 0xaf};
}

Bytes lengthPrefixed(const std::vector<Bytes> &units, int lengthSize)
{
    Bytes out;
    for (const Bytes &u : units) {
        for (int i = lengthSize - 1; i >= 0; --i)
            out.push_back(std::uint8_t(u.size() >> (8 * i)));
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

Bytes startCoded(const std::vector<Bytes> &units)
{
    Bytes out;
    for (const Bytes &u : units) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

// An hvcC record with one array per unit.
Bytes hvcc(const std::vector<Bytes> &units)
{
    Bytes out(23, 0);
    out[0] = 1;
    out[21] = 0xfc | 3; // four-byte lengths
    out[22] = std::uint8_t(units.size());
    for (const Bytes &u : units) {
        out.insert(out.end(), {std::uint8_t(u[0] >> 1), 0, 1, 0, std::uint8_t(u.size())});
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

constexpr int kVps = 32, kSps = 33, kPps = 34, kIdr = 19, kTrail = 1;

TwoViewStream::Size size(int w, int h)
{
    return TwoViewStream::Size{w, h};
}

} // namespace

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(TwoViewStream)

class TestTwoViewDetection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TwoViewClips m_clips;

private slots:
    void packetLayers_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<int>("lengthSize");
        QTest::addColumn<quint64>("seen");
        QTest::addColumn<quint64>("parameterSets");
        QTest::addColumn<bool>("malformed");
        const std::vector<Bytes> twoLayers = {unit(kIdr, 0), unit(kSps, 1), unit(kPps, 1),
                                              unit(kIdr, 1)};
        QTest::newRow("base only, 4-byte lengths")
            << lengthPrefixed({unit(kIdr, 0), unit(kTrail, 0)}, 4) << 4 << quint64(1) << quint64(0)
            << false;
        QTest::newRow("two layers, 4-byte lengths")
            << lengthPrefixed(twoLayers, 4) << 4 << quint64(3) << quint64(2) << false;
        QTest::newRow("two layers, 2-byte lengths")
            << lengthPrefixed(twoLayers, 2) << 2 << quint64(3) << quint64(2) << false;
        QTest::newRow("two layers, start codes")
            << startCoded(twoLayers) << 0 << quint64(3) << quint64(2) << false;
        QTest::newRow("layer 33 (high bit in the first byte)")
            << lengthPrefixed({unit(kVps, 0), unit(kTrail, 33)}, 4) << 4
            << (quint64(1) | quint64(1) << 33) << quint64(1) << false;
        Bytes truncated = lengthPrefixed(twoLayers, 4);
        truncated.resize(truncated.size() - 2);
        // What came before the cut still counts.
        QTest::newRow("truncated") << truncated << 4 << quint64(3) << quint64(2) << true;
        QTest::newRow("length past the end")
            << Bytes{0, 0, 0, 40, 0x26, 0x01} << 4 << quint64(0) << quint64(0) << true;
        QTest::newRow("forbidden bit")
            << lengthPrefixed({{0x80 | 0x26, 0x01}}, 4) << 4 << quint64(0) << quint64(0) << true;
        QTest::newRow("temporal id 0")
            << lengthPrefixed({{0x26, 0x00}}, 4) << 4 << quint64(0) << quint64(0) << true;
        QTest::newRow("no start code")
            << Bytes{1, 2, 3, 4, 5} << 0 << quint64(0) << quint64(0) << true;
        QTest::newRow("length size 5")
            << lengthPrefixed(twoLayers, 4) << 5 << quint64(0) << quint64(0) << true;
        QTest::newRow("empty") << Bytes{} << 4 << quint64(0) << quint64(0) << false;
    }

    void packetLayers()
    {
        QFETCH(Bytes, bytes);
        QFETCH(int, lengthSize);
        const HevcLayers layers = hevcLayersOfPacket(bytes.data(), bytes.size(), lengthSize);
        QTEST(quint64(layers.seen), "seen");
        QTEST(quint64(layers.parameterSets), "parameterSets");
        QTEST(layers.malformed, "malformed");
    }

    void configRecord()
    {
        // hvcC alone: the base layer's sets; with lhvC's arrays after it: layer 1's too.
        const Bytes plain = hvcc({unit(kVps, 0), unit(kSps, 0), unit(kPps, 0)});
        const std::optional<HevcConfig> a = hevcConfigOf(plain.data(), plain.size());
        QVERIFY(a);
        QCOMPARE(a->lengthSize, 4);
        QCOMPARE(quint64(a->layers.parameterSets), quint64(1));
        QVERIFY(!a->layers.malformed);
        const Bytes withLhvc =
            hvcc({unit(kVps, 0), unit(kSps, 0), unit(kPps, 0), unit(kSps, 1), unit(kPps, 1)});
        const std::optional<HevcConfig> b = hevcConfigOf(withLhvc.data(), withLhvc.size());
        QVERIFY(b);
        QCOMPARE(quint64(b->layers.parameterSets), quint64(3));
        // Not a record, and a record cut short.
        const Bytes annexB = startCoded({unit(kVps, 0)});
        QVERIFY(!hevcConfigOf(annexB.data(), annexB.size()));
        Bytes cut = withLhvc;
        cut.resize(cut.size() - 3);
        const std::optional<HevcConfig> c = hevcConfigOf(cut.data(), cut.size());
        QVERIFY(c && c->layers.malformed);
        QCOMPARE(quint64(c->layers.parameterSets), quint64(3));
        QVERIFY(!hevcConfigOf(nullptr, 0));
    }

    void optionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("ids") << "0,1" << QList<int>{0, 1};
        QTest::newRow("names") << "right,left" << QList<int>{2, 1};
        QTest::newRow("empty") << "" << QList<int>{};
        QTest::newRow("junk") << "0,x" << QList<int>{};
        QTest::newRow("negative") << "-1" << QList<int>{};
        QTest::newRow("too long") << "12345678901" << QList<int>{};
    }

    void optionText()
    {
        QFETCH(QString, text);
        const QByteArray bytes = text.toUtf8();
        const std::vector<int> got = numbersOfOptionText(bytes.toStdString());
        QTEST(QList<int>(got.begin(), got.end()), "numbers");
    }

    void choice_data()
    {
        QTest::addColumn<TwoViewStream>("stream");
        QTest::addColumn<bool>("engineDecodesViews");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("leftView");
        QTest::addColumn<bool>("seekKeepsViews");
        const auto None = int(TwoViewChoice::Kind::None);
        const auto Pair = int(TwoViewChoice::Kind::Pair);
        const auto Base = int(TwoViewChoice::Kind::BaseOnly);

        TwoViewStream plain;
        plain.packetLayers.seen = 1;
        QTest::newRow("one layer") << plain << true << None << 0 << 0 << false;

        // What a decoder without views (FFmpeg 5.1) leaves: the layers of the packets.
        TwoViewStream layersOnly;
        layersOnly.packetLayers.seen = 3;
        layersOnly.packetLayers.parameterSets = 3;
        QTest::newRow("second layer, engine of the base view")
            << layersOnly << false << Base << int(TwoViewProblem::EngineBaseOnly) << 0 << false;
        QTest::newRow("second layer, engine of views, view 0 left")
            << layersOnly << true << Pair << 0 << 0 << false;
        TwoViewStream three = layersOnly;
        three.packetLayers.seen = 7;
        QTest::newRow("three layers")
            << three << true << Base << int(TwoViewProblem::MoreThanTwoViews) << 0 << false;

        TwoViewStream views = layersOnly;
        views.containerLayers.parameterSets = 3;
        views.decoderKnowsViews = true;
        views.viewIds = {0, 1};
        views.firstPictures = {size(320, 180), size(320, 180)};
        QTest::newRow("two views, sets in the container")
            << views << true << Pair << 0 << 0 << true;
        QTest::newRow("two views, engine of the base view")
            << views << false << Base << int(TwoViewProblem::EngineBaseOnly) << 0 << true;
        TwoViewStream inBand = views;
        inBand.containerLayers.parameterSets = 1;
        QTest::newRow("two views, sets only in the stream")
            << inBand << true << Pair << 0 << 0 << false;
        TwoViewStream rightFirst = views;
        rightFirst.viewPositions = {2, 1};
        QTest::newRow("positions say view 0 is right")
            << rightFirst << true << Pair << 0 << 1 << true;
        TwoViewStream positioned = views;
        positioned.viewPositions = {1, 2};
        QTest::newRow("positions say view 0 is left")
            << positioned << true << Pair << 0 << 0 << true;
        TwoViewStream notView = views;
        notView.viewIds = {0};
        QTest::newRow("second layer not a view (alpha, depth)")
            << notView << true << Base << int(TwoViewProblem::NotAView) << 0 << true;
        TwoViewStream threeIds = views;
        threeIds.viewIds = {0, 1, 2};
        QTest::newRow("three view ids")
            << threeIds << true << Base << int(TwoViewProblem::MoreThanTwoViews) << 0 << false;
        TwoViewStream damaged = views;
        damaged.firstPictures = {size(320, 180)};
        QTest::newRow("second view does not decode")
            << damaged << true << Base << int(TwoViewProblem::SecondViewDamaged) << 0 << true;
        TwoViewStream sizes = views;
        sizes.firstPictures = {size(320, 180), size(160, 90)};
        QTest::newRow("views of different sizes")
            << sizes << true << Base << int(TwoViewProblem::SizesDiffer) << 0 << true;
    }

    void choice()
    {
        QFETCH(TwoViewStream, stream);
        QFETCH(bool, engineDecodesViews);
        const TwoViewChoice choice = twoViewChoiceFor(stream, engineDecodesViews);
        QTEST(int(choice.kind), "kind");
        if (choice.kind == TwoViewChoice::Kind::None)
            return;
        QTEST(int(choice.problem), "problem");
        QFETCH(int, leftView);
        if (choice.kind == TwoViewChoice::Kind::Pair) {
            QCOMPARE(choice.leftView, leftView);
            QCOMPARE(choice.rightView, 1 - leftView);
            QTEST(choice.seekKeepsViews, "seekKeepsViews");
        }
    }

    // The probe on real files: every container's second layer is seen, whatever the FFmpeg of
    // this process; with FFmpeg 7.1 or later also the views, their pictures and whether the
    // container carries the second view's parameter sets.
    void probeOfClips_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("twoLayers");
        QTest::addColumn<bool>("setsInContainer");
        QTest::addColumn<int>("pictures");
        QTest::newRow("mp4 with lhvC") << "two-view-lhvc.mp4" << true << true << 2;
        QTest::newRow("mp4 without lhvC") << "two-view-plain.mp4" << true << false << 2;
        QTest::newRow("Matroska") << "two-view.mkv" << true << false << 2;
        QTest::newRow("second view damaged") << "two-view-damaged.mp4" << true << true << 1;
        QTest::newRow("side by side, one layer") << "side-by-side.mp4" << false << false << 1;
    }

    void probeOfClips()
    {
        if (m_clips.folder.isEmpty()) {
            QVERIFY(m_dir.isValid());
            m_clips = makeTwoViewClips(m_dir.path());
        }
        if (!m_clips.skipReason.isEmpty())
            QSKIP(qPrintable(m_clips.skipReason));
        QVERIFY2(m_clips.error.isEmpty(), qPrintable(m_clips.error));
        QFETCH(QString, file);
        QFETCH(bool, twoLayers);
        const StereoDetector::Result result = StereoDetector::detect(m_clips.path(file), 10000);
        const TwoViewStream &views = result.views;
        HevcLayers layers = views.containerLayers;
        layers.add(views.packetLayers);
        QCOMPARE(layers.hasLayer(1), twoLayers);
        QVERIFY(!layers.malformed);
        QCOMPARE(layers.extraLayers(), twoLayers ? 1 : 0);
        const TwoViewChoice onViews = twoViewChoiceFor(views, true);
        const TwoViewChoice onBase = twoViewChoiceFor(views, false);
        if (!twoLayers) {
            QCOMPARE(onViews.kind, TwoViewChoice::Kind::None);
            return;
        }
        QFETCH(int, pictures);
        QCOMPARE(onBase.kind, TwoViewChoice::Kind::BaseOnly);
        // A second view that does not decode is said as such even to an engine of the base view.
        QCOMPARE(onBase.problem, views.decoderKnowsViews && pictures < 2
                                     ? TwoViewProblem::SecondViewDamaged
                                     : TwoViewProblem::EngineBaseOnly);
        if (!views.decoderKnowsViews) {
            qInfo("this process's FFmpeg decodes the base view only: the views are not checked");
            QCOMPARE(onViews.kind, TwoViewChoice::Kind::Pair);
            return;
        }
        QCOMPARE(QList<int>(views.viewIds.begin(), views.viewIds.end()), QList<int>({0, 1}));
        QTEST(int(views.firstPictures.size()), "pictures");
        QCOMPARE(onViews.kind,
                 pictures == 2 ? TwoViewChoice::Kind::Pair : TwoViewChoice::Kind::BaseOnly);
        if (onViews.kind == TwoViewChoice::Kind::Pair)
            QTEST(onViews.seekKeepsViews, "setsInContainer");
    }
};

QTEST_GUILESS_MAIN(TestTwoViewDetection)
#include "test_two_view_detection.moc"
