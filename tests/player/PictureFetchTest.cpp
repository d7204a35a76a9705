// Pictures over HTTP from a web server of the test's own on loopback: the size cap, the time
// limit, failures, and large pictures scaled down off the UI thread.

#include "browse/PictureFetch.h"

#include "browse/IconLoader.h"
#include "tools/player-sim/HttpServer.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Bound for every wait in this file. A fetch or loader that never finishes fails its EXPECT or
// ASSERT instead of blocking the run.
constexpr int kWaitMs = 10000;

// Makes a solid-colour image of `size` and encodes it as PNG in memory. The server then serves
// real picture bytes, and the tests can check both the decoded size and a pixel colour.
QByteArray png(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs a loopback HTTP server that answers from `replies` by path. A path without an entry gets a
// 404. Every request, found or not, is counted in `hits`.
class PictureServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler reads `replies` and `hits` when each request arrives, so serve() may be
        // called after SetUp, as long as it comes before the fetch.
        server = std::make_unique<zd::sim::HttpServer>([this](const zd::sim::HttpHead& head) {
            ++hits[head.path];
            auto it = replies.find(head.path);
            if (it == replies.end()) {
                zd::sim::HttpReply r;
                r.status = 404;
                return r;
            }
            return it->second;
        });
        // Port 0 lets the system pick a free port; url() reads it back through server->port().
        ASSERT_TRUE(server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        // A direct connection keeps any system proxy setting out of the loopback requests.
        network.setProxy(QNetworkProxy::NoProxy);
    }

    QUrl url(const char* path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                        .arg(server->port())
                        .arg(QString::fromUtf8(path)));
    }

    // Registers or replaces the reply for `path`. The content type is always image/png, even for a
    // body that is not a picture, so a failure must come from the body itself.
    void serve(const std::string& path, QByteArray body, int trickleMs = 0) {
        zd::sim::HttpReply r;
        r.contentType = QByteArrayLiteral("image/png");
        r.body = std::move(body);
        r.trickleMs = trickleMs;
        replies[path] = r;
    }

    // Fetches `path` and waits for the outcome.
    QImage fetch(const char* path, zd::PictureFetch::Options options) {
        // The spy is attached after the fetch is constructed, so this relies on `finished` being
        // emitted later from the event loop that done.wait() runs.
        zd::PictureFetch f(network, url(path), options);
        QSignalSpy done(&f, &zd::PictureFetch::finished);
        EXPECT_TRUE(done.wait(kWaitMs));
        // On a timeout the spy stays empty and a null image comes back, just as for a failed
        // fetch; the EXPECT above has already recorded the failure.
        return done.isEmpty() ? QImage() : done.at(0).at(0).value<QImage>();
    }

    QNetworkAccessManager network;
    std::unique_ptr<zd::sim::HttpServer> server;
    std::map<std::string, zd::sim::HttpReply> replies;
    std::map<std::string, int> hits;
};

// 4000x2000 fitted into 512x512 keeps its 2:1 shape: the factor is 512/4000 = 0.128, so the height
// is 2000 * 0.128 = 256.
TEST_F(PictureServer, LargePictureIsScaledDownToFit) {
    serve("/big.png", png(QSize(4000, 2000), Qt::red));
    const QImage image = fetch("/big.png", {.timeLimitMs = 0, .fitInto = QSize(512, 512)});
    EXPECT_EQ(image.size(), QSize(512, 256));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
}

// Four failures: no reply entry (404), a body that is not a picture, a body over the size cap, and
// a reply slower than the time limit.
TEST_F(PictureServer, FailuresGiveNoPicture) {
    serve("/text.png", "no picture at all");
    // One byte over the cap is enough to be refused.
    QByteArray huge(zd::PictureFetch::kMaxBytes + 1, 'x');
    serve("/huge.png", huge);
    serve("/slow.png", png(QSize(8, 8), Qt::blue), 3000);
    for (const char* path : {"/missing.png", "/text.png", "/huge.png"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(fetch(path, {}).isNull());
    }
    // The reply trickles for 3000 ms against a 200 ms limit, so the limit must end the fetch
    // first.
    EXPECT_TRUE(fetch("/slow.png", {.timeLimitMs = 200, .fitInto = {}}).isNull());
}

TEST_F(PictureServer, IconsLoadFewAtATimeOncePerAddressAndANewListDropsTheOld) {
    serve("/a.png", png(QSize(64, 64), Qt::green));
    serve("/b.png", png(QSize(200, 100), Qt::yellow));
    for (int i = 0; i < 6; ++i) {
        serve("/slow" + std::to_string(i) + ".png", png(QSize(8, 8), Qt::blue), 4000);
    }
    // Every icon is fitted into 60x60.
    zd::IconLoader loader(network, QSize(60, 60));
    std::map<int, QImage> loaded;
    // One signal carries all rows that share an address, so a single fetch can fill several rows.
    QObject::connect(&loader, &zd::IconLoader::iconLoaded,
                     [&](const QList<int>& rows, const QImage& icon) {
                         for (const int row : rows) {
                             loaded[row] = icon;
                         }
                     });
    QSignalSpy idle(&loader, &zd::IconLoader::idle);

    // Rows 0 and 3 share a.png, row 1 is empty, row 2 is a "skin:" name, row 4 is b.png and row 5
    // has no reply.
    loader.load({url("/a.png").toString(), QString(), QStringLiteral("skin:radio"),
                 url("/a.png").toString(), url("/b.png").toString(),
                 url("/missing.png").toString()});
    ASSERT_TRUE(idle.wait(kWaitMs));
    EXPECT_EQ(hits["/a.png"], 1); // two entries, one fetch
    // Only rows 0, 3 and 4 get an icon here; rows 1 and 2 get none from this signal, and row 5
    // fails.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].size(), QSize(60, 60));
    EXPECT_EQ(loaded[3].size(), QSize(60, 60));
    // 200x100 scaled by 60/200 = 0.3 gives 60x30, while 64x64 gives 60x60.
    EXPECT_EQ(loaded[4].size(), QSize(60, 30));
    // count() is used because loaded[5] would insert an empty entry.
    EXPECT_EQ(loaded.count(5), 0u); // the failed one only

    // Six slow icons: four run, two wait; a new list drops them all.
    QStringList slow;
    for (int i = 0; i < 6; ++i) {
        slow.append(url(("/slow" + std::to_string(i) + ".png").c_str()).toString());
    }
    loaded.clear();
    // Each slow reply trickles for 4000 ms, so none finishes before the counts below are read.
    loader.load(slow);
    EXPECT_EQ(loader.running(), zd::IconLoader::kMaxParallel);
    EXPECT_EQ(loader.waiting(), 2);
    // The new list replaces the six slow entries: only its single fetch is left running.
    loader.load({url("/b.png").toString()});
    EXPECT_EQ(loader.running(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.busy(); }, kWaitMs));
    ASSERT_EQ(loaded.size(), 1u);
    // Row numbers start again with each list. A 60x30 icon can only come from b.png, so no slow
    // icon from the dropped list arrived.
    EXPECT_EQ(loaded.begin()->first, 0);
    EXPECT_EQ(loaded.begin()->second.size(), QSize(60, 30));
}

} // namespace
