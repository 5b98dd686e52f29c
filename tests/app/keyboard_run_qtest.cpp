// SPDX-License-Identifier: GPL-3.0-or-later
// The built program worked by keys alone and read as a screen reader reads
// it: Tab reaches the controls of each window and no control it reaches is
// nameless; the step keys, Ctrl+C, Escape, Return and Delete do in each
// window what its buttons do; number bars move by keys and show that they
// have the focus. Keys are pressed through the X server, what they did is
// read from the tree the program publishes for assistive technology on a
// bus of the test's own, from window titles and sizes and from the
// clipboard. Each run has a copy of the program, a HOME and settings of its
// own, and ends the program.

#include "app/MainWindowTexts.h"
#include "capture/CutTexts.h"
#include "catalog/CatalogTexts.h"
#include "core/Version.h"
#include "playback/PlayerTexts.h"
#include "print/PrintTexts.h"
#include "settings/Settings.h"
#include "settings/SettingsDialogTexts.h"
#include "support/AccessibilityBus.h"
#include "support/PrintedPage.h"
#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace programtest;
using quorvid::Settings;
namespace pt = quorvid::playertexts;
namespace ut = quorvid::cuttexts;

namespace {

const QString MainTitle = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);
const QString SettingsTitle = quorvid::settingstexts::Caption;
const QString GalleryTitle = ut::Caption;
const QString CatalogTitle = quorvid::catalogtexts::Caption;

// " 2/ 3  path": the player's caption on item `k` of `n`.
QString playerCaption(int k, int n, const QString &path)
{
    return QStringLiteral("%1/%2  ").arg(k, 2).arg(n, 2) + path;
}

bool writeBmp(const QString &path, QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "BMP");
}

QString describe(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

bool focusWindow(const QString &windowId)
{
    return testsupport::runProgram(QStringLiteral("xdotool"),
                                   {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId}, 10000);
}

// The picture on the clipboard, once there is one of `size` whose middle
// has `colour`; else the last one read (or a null image).
QImage waitForPastedPicture(QSize size, QRgb colour)
{
    QImage pasted;
    pollUntil(
        [&] {
            pasted = QImage::fromData(testsupport::readClipboard(QStringLiteral("image/png")), "PNG");
            return pasted.size() == size &&
                   testsupport::nearColour(pasted.pixel(size.width() / 2, size.height() / 2), colour, 8);
        },
        15000);
    return pasted;
}

QString describePicture(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("no picture on the clipboard");
    return QStringLiteral("%1 x %2, its middle %3")
        .arg(image.width())
        .arg(image.height())
        .arg(describe(image.pixel(image.width() / 2, image.height() / 2)));
}

// One run of the program: a copy of its own with a HOME of its own (the
// print support reads the user's files there), publishing its tree on
// `bus`, printing on `printer` when one is given.
class Run {
public:
    explicit Run(const AccessibilityBus &bus, const QString &printer = {})
        : bus_(bus)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        for (const auto &[name, sub] : {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_CACHE_HOME", ".cache"},
                                        std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}})
            environment.insert(QString::fromLatin1(name), home_.filePath(QString::fromLatin1(sub)));
        QDir(home_.path()).mkdir(QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!printer.isEmpty()) {
            environment.insert(QStringLiteral("PRINTER"), printer);
            environment.insert(QStringLiteral("LPDEST"), printer);
        }
        bus.prepare(environment);
        process_.setProcessEnvironment(environment);
    }

    // A run a failed check left is ended too.
    ~Run() { endIfRunning(process_); }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool ok() const { return copy_.ok() && home_.isValid(); }
    QProcess &process() { return process_; }
    qint64 pid() const { return process_.processId(); }
    QString folder() const { return copy_.folder(); }
    QString filePath(const QString &name) const { return copy_.filePath(name); }

    // What start() writes as the settings file: 300 s on each picture.
    Settings settings = [] {
        Settings s;
        s.ImageSeconds = 300;
        return s;
    }();

    // Started on `arguments` in `folder` (its own when empty).
    bool start(const QStringList &arguments, const QString &folder = {})
    {
        if (!ok() || !quorvid::WriteSettingsFile(copy_.folder(), settings))
            return false;
        copy_.start(process_, arguments, folder);
        return process_.state() == QProcess::Running;
    }

    // Started on pictures: the player window's id once it shows the first
    // and stays where it is laid out for it, or "".
    QString startOnPictures(const QStringList &pictures)
    {
        if (!start(pictures, QDir::tempPath()))
            return {};
        const QString caption = playerCaption(1, int(pictures.size()), pictures.first());
        const QString id = waitForWindowId(process_, caption);
        return id.isEmpty() || !waitForSettledWindow(process_, caption).isValid() ? QString() : id;
    }

    // The tree of the window titled `title`, once it is published.
    QList<AccessibleNode> tree(const QString &title)
    {
        QList<AccessibleNode> nodes;
        pollUntil(
            [&] {
                nodes = bus_.windowTree(pid(), title);
                return !nodes.isEmpty() || process_.state() != QProcess::Running;
            },
            20000);
        return nodes;
    }

    // The first node of that window's tree that `wanted` picks, once there
    // is one.
    std::optional<AccessibleNode> find(const QString &title, const std::function<bool(const AccessibleNode &)> &wanted,
                                       int timeoutMs = 20000)
    {
        std::optional<AccessibleNode> found;
        pollUntil(
            [&] {
                for (const AccessibleNode &n : bus_.windowTree(pid(), title)) {
                    if (wanted(n)) {
                        found = n;
                        return true;
                    }
                }
                return process_.state() != QProcess::Running;
            },
            timeoutMs, 300);
        return found;
    }

    std::optional<AccessibleNode> findNamed(const QString &title, const QString &name, int timeoutMs = 20000)
    {
        return find(title, [&](const AccessibleNode &n) { return n.name == name && n.showing(); }, timeoutMs);
    }

    // A click in the middle of the node, as a user's.
    bool click(const std::optional<AccessibleNode> &node)
    {
        const QRect place = node ? bus_.extents(*node) : QRect();
        return place.isValid() && clickAt(place.center());
    }

    std::optional<AccessibleNode> focused(const QString &title) { return bus_.focusedNode(pid(), title); }

    // The title of a window, which may change while keys are pressed in it.
    using Title = std::function<QString()>;
    static Title fixed(const QString &title)
    {
        return [title] { return title; };
    }

    // Presses `key` and waits for the focus to go from `from` to another
    // node; that node (or none, when it stays).
    std::optional<AccessibleNode> moveFocus(const QString &windowId, const Title &title, const QString &key,
                                            const std::optional<AccessibleNode> &from)
    {
        if (!pressKeyIn(windowId, key))
            return std::nullopt;
        std::optional<AccessibleNode> now;
        const bool moved = pollUntil(
            [&] {
                now = focused(title());
                return now && (!from || now->path != from->path);
            },
            10000);
        return moved ? now : std::nullopt;
    }

    // Presses Tab until the focus is on a node `wanted` picks, at most
    // `presses` times; that node.
    std::optional<AccessibleNode> tabTo(const QString &windowId, const Title &title,
                                        const std::function<bool(const AccessibleNode &)> &wanted, int presses = 40)
    {
        // A window may show with no control focused: Tab then focuses
        // its first.
        std::optional<AccessibleNode> at;
        pollUntil([&] { return (at = focused(title())).has_value(); }, 2000);
        for (int press = 0; press < presses; ++press) {
            if (at && wanted(*at))
                return at;
            const std::optional<AccessibleNode> next = moveFocus(windowId, title, QStringLiteral("Tab"), at);
            if (!next)
                return std::nullopt;
            at = next;
        }
        return at && wanted(*at) ? at : std::nullopt;
    }

    // The Tab stops of a whole cycle, from the focused node round to it
    // again (at most `limit`); `atStop` is called at each, the first too,
    // and may add to `why` (which also says when the cycle did not close).
    QList<AccessibleNode> tabCycle(const QString &windowId, const Title &title, QString &why,
                                   const std::function<void(const AccessibleNode &)> &atStop = {}, int limit = 40)
    {
        QList<AccessibleNode> stops;
        std::optional<AccessibleNode> at;
        pollUntil([&] { return (at = focused(title())).has_value(); }, 10000);
        if (!at) {
            why += QStringLiteral("no node of \"%1\" has the focus; ").arg(title());
            return stops;
        }
        const QString first = at->path;
        while (stops.size() < limit) {
            stops << *at;
            if (atStop)
                atStop(*at);
            at = moveFocus(windowId, title, QStringLiteral("Tab"), at);
            if (!at) {
                why += QStringLiteral("Tab left the focus on %1; ").arg(stops.last().describe());
                return stops;
            }
            if (at->path == first)
                return stops;
        }
        why += QStringLiteral("no way round in %1 Tab presses; ").arg(limit);
        return stops;
    }

    // SIGTERM ends the program with status 0.
    bool end()
    {
        process_.terminate();
        return endedCleanly(process_);
    }

private:
    const AccessibilityBus &bus_;
    ProgramCopy copy_;
    QTemporaryDir home_;
    QProcess process_;
};

// What a screen reader would miss in a window's tree: nothing when its top
// node has `role` and each control the keyboard can reach on the screen
// has a name (a combo box one from the label that names it, as its own
// name is its chosen entry); else every offender.
QStringList treeFaults(const QList<AccessibleNode> &tree, const QString &role)
{
    if (tree.isEmpty())
        return {QStringLiteral("the window is not published")};
    QStringList faults;
    if (tree.first().role != role)
        faults << QStringLiteral("the window's role is \"%1\", not \"%2\"").arg(tree.first().role, role);
    for (const AccessibleNode &n : tree) {
        if (n.depth == 0 || !n.has(AccessibleNode::Focusable) || !n.showing())
            continue;
        if (n.role == QLatin1String("combo box")) {
            const bool labelled = std::any_of(n.labelledBy.cbegin(), n.labelledBy.cend(),
                                              [](const QString &label) { return !label.trimmed().isEmpty(); });
            if (!labelled)
                faults << QStringLiteral("a combo box no label names: ") + n.brief();
        } else if (n.name.trimmed().isEmpty()) {
            faults << QStringLiteral("a nameless control: ") + n.brief();
        }
    }
    return faults;
}

// "push button "終了", push button "Ｕｐ", ...": the nodes in a message.
QString briefly(const QList<AccessibleNode> &nodes)
{
    QStringList described;
    for (const AccessibleNode &n : nodes)
        described << n.brief();
    return described.join(QStringLiteral(", "));
}

bool isComboNamed(const AccessibleNode &n, const QString &label)
{
    return n.role == QLatin1String("combo box") && n.labelledBy.contains(label);
}

// The pixels of the ring `inset` pixels inside `rect` of `image`.
QList<QRgb> ring(const QImage &image, const QRect &rect, int inset)
{
    const QRect in = rect.adjusted(inset, inset, -inset, -inset);
    QList<QRgb> pixels;
    for (int x = in.left(); x <= in.right(); ++x)
        pixels << image.pixel(x, in.top()) << image.pixel(x, in.bottom());
    for (int y = in.top() + 1; y < in.bottom(); ++y)
        pixels << image.pixel(in.left(), y) << image.pixel(in.right(), y);
    return pixels;
}

} // namespace

class KeyboardRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccessibilityBus> bus_;
    QTemporaryDir media_;

    // What the tree walks found wrong in the windows of one test: each
    // test reads on by keys and says it at its end.
    QStringList treeFaults_;

    QString media(const QString &name) const { return QDir(media_.path()).filePath(name); }

    void noteTreeFaults(const QString &window, const QList<AccessibleNode> &tree, const QString &role)
    {
        for (const QString &fault : treeFaults(tree, role))
            treeFaults_ << window + QStringLiteral(": ") + fault;
    }
    QString treeFaultsSeen() const
    {
        QStringList once = treeFaults_;
        once.removeDuplicates();
        return once.join(QLatin1Char('\n'));
    }

    // Three pictures of one size, each of its own colour.
    QStringList writePictures(const QString &folder, const QList<QRgb> &colours)
    {
        QStringList paths;
        for (int i = 0; i < colours.size(); ++i) {
            const QString path = QDir(folder).filePath(QStringLiteral("p%1.bmp").arg(i + 1));
            if (!writeBmp(path, PictureSize, colours[i]))
                return {};
            paths << path;
        }
        return paths;
    }

    static constexpr QSize PictureSize{160, 120};
    const QList<QRgb> colours_{qRgb(200, 60, 40), qRgb(40, 170, 60), qRgb(50, 80, 200)};

private slots:
    void init() { treeFaults_.clear(); }

    void initTestCase()
    {
        QVERIFY(media_.isValid());
        for (const char *tool : {"xdotool", "xclip", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
        }
        bus_ = std::make_unique<AccessibilityBus>();
        if (!bus_->unavailable().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no accessibility bus: ") + bus_->unavailable()));
    }

    void thePlayersToolbarByKeys()
    {
        const QStringList pictures = writePictures(media(QStringLiteral("player")), colours_);
        QVERIFY(!pictures.isEmpty());
        Run run(*bus_);
        const QString player = run.startOnPictures(pictures);
        QVERIFY(!player.isEmpty());
        int shown = 1; // the item the caption names
        const auto caption = [&] { return playerCaption(shown, 3, pictures[shown - 1]); };
        noteTreeFaults(QStringLiteral("the player window"), run.tree(caption()), QStringLiteral("frame"));

        // The window given the keyboard: a shown control of the toolbar
        // has the focus.
        const QSet<QString> toolbar{pt::Close, pt::Up,  pt::Down,     pt::Stop,     pt::Play,
                                    pt::Copy,  pt::Cut, pt::Print,    pt::Settings, pt::FullScreen,
                                    pt::CutRangeRibbon, pt::PrintRangeRibbon};
        QVERIFY(focusWindow(player));
        std::optional<AccessibleNode> first;
        QVERIFY2(pollUntil([&] { return (first = run.focused(caption())).has_value(); }, 10000),
                 "no control of the player has the focus");
        QVERIFY2(first->showing() && toolbar.contains(first->name), qPrintable(first->describe()));

        // A whole Tab cycle: neither 解除 nor 単位 under the toolbar is a
        // stop, and Page Down at each stop steps to the next item.
        QString why, focusMoves;
        const QList<AccessibleNode> stops = run.tabCycle(player, caption, why, [&](const AccessibleNode &at) {
            if (at.name == pt::Release || isComboNamed(at, QStringLiteral("単位")) || !at.showing())
                why += QStringLiteral("a stop the toolbar covers: %1; ").arg(at.describe());
            const int next = shown % 3 + 1;
            const QString expected = playerCaption(next, 3, pictures[next - 1]).trimmed();
            if (!pressKeyIn(player, QStringLiteral("Next")) ||
                !pollUntil([&] { return windowName(player) == expected; }, 10000)) {
                why += QStringLiteral("Page Down on %1 left \"%2\"; ").arg(at.describe(), windowName(player));
                return;
            }
            shown = next;
            // The focus stays where the user left it.
            std::optional<AccessibleNode> after;
            if (!pollUntil(
                    [&] {
                        after = run.focused(caption());
                        return after && after->path == at.path;
                    },
                    5000))
                focusMoves += QStringLiteral("Page Down moved the focus from %1 to %2; ")
                           .arg(at.brief(), after ? after->brief() : QStringLiteral("nothing"));
        });
        QVERIFY2(why.isEmpty(), qPrintable(why + QStringLiteral("\nstops: ") + briefly(stops)));
        // Ctrl+C with the range switch off copies the whole picture.
        QVERIFY(pressKeyIn(player, QStringLiteral("ctrl+c")));
        const QImage pasted = waitForPastedPicture(PictureSize, colours_[shown - 1]);
        QVERIFY2(pasted.size() == PictureSize, qPrintable(describePicture(pasted)));

        // The range switch by keys, then Ctrl+C: range mode, 解除 has the
        // focus.
        const std::optional<AccessibleNode> ribbon =
            run.tabTo(player, caption, [](const AccessibleNode &n) { return n.name == pt::CutRangeRibbon; });
        QVERIFY2(ribbon, "Tab does not reach the range switch");
        QVERIFY(pressKeyIn(player, QStringLiteral("space")));
        QVERIFY2(pollUntil([&] { return (bus_->states(*ribbon) & AccessibleNode::Checked) != 0; }, 10000),
                 "space left the range switch off");
        QVERIFY(pressKeyIn(player, QStringLiteral("ctrl+c")));
        std::optional<AccessibleNode> release;
        QVERIFY2(pollUntil(
                     [&] {
                         release = run.focused(caption());
                         return release && release->name == pt::Release;
                     },
                     10000),
                 qPrintable(QStringLiteral("Ctrl+C with the range switch on: the focus is on ") +
                            (release ? release->describe() : QStringLiteral("nothing"))));
        QVERIFY2(release->has(AccessibleNode::Focusable) && release->showing(), qPrintable(release->describe()));

        // In range mode Tab goes round 解除 and 単位, never to what the
        // range panel covers.
        why.clear();
        const QList<AccessibleNode> rangeStops = run.tabCycle(player, caption, why);
        bool unitReached = false;
        for (const AccessibleNode &stop : rangeStops) {
            unitReached = unitReached || isComboNamed(stop, QStringLiteral("単位"));
            if (toolbar.contains(stop.name) && stop.name != pt::Close)
                why += QStringLiteral("a covered stop: %1; ").arg(stop.describe());
        }
        if (!unitReached)
            why += QStringLiteral("Tab never reached 単位; ");
        QVERIFY2(why.isEmpty(), qPrintable(why + QStringLiteral("\nstops: ") + briefly(rangeStops)));

        // Page Down waits in range mode; Escape leaves it as 解除 does (out
        // of the Tab order again). Keys are taken in order: once Escape
        // has been dealt with, so has the Page Down before it.
        TitleWatch titles(player);
        QVERIFY(titles.ok());
        QVERIFY(pressKeyIn(player, QStringLiteral("Next")));
        QVERIFY(pressKeyIn(player, QStringLiteral("Escape")));
        QVERIFY2(pollUntil([&] { return (bus_->states(*release) & AccessibleNode::Focusable) == 0; }, 10000),
                 "Escape left range mode on");
        QVERIFY2(titles.changes() == 0, qPrintable(QStringLiteral("Page Down in range mode stepped to \"%1\"")
                                                       .arg(windowName(player))));
        const int next = shown % 3 + 1;
        QVERIFY(pressKeyIn(player, QStringLiteral("Next")));
        QVERIFY2(pollUntil([&] { return windowName(player) == playerCaption(next, 3, pictures[next - 1]).trimmed(); },
                           10000),
                 qPrintable(QStringLiteral("Page Down after range mode left \"%1\"").arg(windowName(player))));

        // Checked last, so that the keys above are tried whatever they
        // find: the focus stays put while the list steps, and the cycle
        // took in every control of the toolbar.
        QSet<QString> reached;
        for (const AccessibleNode &stop : stops)
            reached << stop.name;
        QSet<QString> missed = toolbar;
        missed.remove(reached.contains(pt::Stop) ? pt::Play : pt::Stop);
        missed.subtract(reached);
        QVERIFY2(focusMoves.isEmpty() && missed.isEmpty(),
                 qPrintable(focusMoves + QStringLiteral("Tab never reached: ") +
                                                 QStringList(missed.cbegin(), missed.cend()).join(QStringLiteral(", ")) +
                                                 QStringLiteral("\nstops: ") + briefly(stops)));

        QVERIFY2(treeFaults_.isEmpty(), qPrintable(treeFaultsSeen()));
        QVERIFY(run.end());
    }

    void theSettingsDialogsNumberBarsByKeys()
    {
        const QStringList pictures = writePictures(media(QStringLiteral("settings")), colours_.mid(0, 2));
        QVERIFY(!pictures.isEmpty());
        Run run(*bus_);
        const QString player = run.startOnPictures(pictures);
        QVERIFY(!player.isEmpty());
        const QString caption = playerCaption(1, 2, pictures[0]);
        QVERIFY(run.click(run.findNamed(caption, pt::Settings)));
        const QString dialog = waitForWindowId(run.process(), SettingsTitle, 20000);
        QVERIFY2(!dialog.isEmpty(), "設定 opened no settings dialog");
        QVERIFY(waitForSettledWindow(run.process(), SettingsTitle).isValid());
        const Run::Title title = Run::fixed(SettingsTitle);

        // Tab goes round each page; the bars of the first page and, after
        // Ctrl+Tab to the third, those of that page are stops.
        QVERIFY(focusWindow(dialog));
        const struct {
            QStringList bars;
            int pagePresses; // Ctrl+Tab before its cycle
        } pages[] = {{{QStringLiteral("画像ファイルの表示時間"), QStringLiteral("リスト文字サイズ")}, 0},
                     {{QStringLiteral("描画待ち時間"), QStringLiteral("コピーするポジション")}, 2}};
        for (const auto &page : pages) {
            for (int press = 0; press < page.pagePresses; ++press)
                QVERIFY(pressKeyIn(dialog, QStringLiteral("ctrl+Tab")));
            QVERIFY2(run.findNamed(SettingsTitle, page.bars.first(), 10000),
                     qPrintable(QStringLiteral("Ctrl+Tab did not show the page of ") + page.bars.first()));
            noteTreeFaults(QStringLiteral("the settings dialog"), run.tree(SettingsTitle), QStringLiteral("dialog"));
            QString why;
            const QList<AccessibleNode> stops = run.tabCycle(dialog, title, why);
            for (const QString &bar : page.bars) {
                const auto stop = std::find_if(stops.cbegin(), stops.cend(),
                                               [&](const AccessibleNode &n) { return n.name == bar; });
                if (stop == stops.cend())
                    why += QStringLiteral("Tab never reached %1; ").arg(bar);
                else if (stop->role != QLatin1String("scroll bar"))
                    treeFaults_ << QStringLiteral("the settings dialog: a number bar is no scroll bar: ") +
                                       stop->brief();
            }
            QVERIFY2(why.isEmpty(), qPrintable(why + QStringLiteral("\nstops: ") + briefly(stops)));
        }

        // Back on the first page, the list font's bar (8 to 20 points, a
        // point a step).
        QVERIFY(pressKeyIn(dialog, QStringLiteral("ctrl+Tab")));
        const QString fontBar = QStringLiteral("リスト文字サイズ");
        const std::optional<AccessibleNode> bar =
            run.tabTo(dialog, title, [&](const AccessibleNode &n) { return n.name == fontBar; });
        QVERIFY2(bar, "Tab does not reach the list font's bar");
        // The focused bar shows a frame of one colour round its edge; the
        // same pixels are otherwise once the focus has gone on.
        const QRect window = windowRect(run.process(), SettingsTitle);
        const QRect inWindow = bus_->extents(*bar).translated(-window.topLeft());
        const QImage focusedImage = windowImage(dialog);
        QVERIFY(!focusedImage.isNull() && focusedImage.rect().contains(inWindow));
        const QString shot = QDir::current().absoluteFilePath(QStringLiteral("keyboard_settings_focused_bar.png"));
        if (focusedImage.save(shot, "PNG"))
            qInfo("the settings dialog with its focused bar: %s", qPrintable(shot));
        const QList<QRgb> frame = ring(focusedImage, inWindow, 1);
        const bool oneColour = std::all_of(frame.cbegin(), frame.cend(),
                                           [&](QRgb c) { return testsupport::nearColour(c, frame.first(), 8); });
        QVERIFY2(oneColour, qPrintable(QStringLiteral("no frame round the focused bar at %1, %2 (%3 x %4)")
                                           .arg(inWindow.x()).arg(inWindow.y())
                                           .arg(inWindow.width()).arg(inWindow.height())));
        QVERIFY(run.moveFocus(dialog, title, QStringLiteral("Tab"), bar).has_value());
        QImage unfocusedImage;
        QVERIFY2(pollUntil(
                     [&] {
                         unfocusedImage = windowImage(dialog);
                         return !unfocusedImage.isNull() &&
                                !testsupport::nearColour(ring(unfocusedImage, inWindow, 1).first(), frame.first(), 8);
                     },
                     10000),
                 qPrintable(QStringLiteral("the bar's edge keeps %1 without the focus").arg(describe(frame.first()))));
        // Down adds a step, Up takes it: the value box beside the bar (the
        // label whose right edge is nearest the bar's left, level with it)
        // shows it, and the bar tells it as its value.
        QVERIFY(run.tabTo(dialog, title, [&](const AccessibleNode &n) { return n.name == fontBar; }));
        const QRect barPlace = bus_->extents(*bar);
        std::optional<AccessibleNode> box;
        int nearest = 40;
        for (const AccessibleNode &n : run.tree(SettingsTitle)) {
            const QRect place = bus_->extents(n);
            const int gap = std::abs(barPlace.left() - place.right() - 1);
            if (n.role == QLatin1String("label") && n.showing() && gap < nearest &&
                std::abs(place.center().y() - barPlace.center().y()) < barPlace.height() / 2) {
                box = n;
                nearest = gap;
            }
        }
        QVERIFY2(box, "no value box beside the list font's bar");
        const auto shownValue = [&] {
            bool number = false;
            const int value = bus_->name(*box).trimmed().toInt(&number);
            return number ? value : -1;
        };
        const int before = shownValue();
        QVERIFY2(before >= 8 && before < 20, qPrintable(QStringLiteral("the value box shows ") + box->name));
        for (const auto &[key, expected] : {std::pair{"Down", before + 1}, std::pair{"Up", before}}) {
            QVERIFY(pressKeyIn(dialog, QString::fromLatin1(key)));
            int shown = -1;
            QVERIFY2(pollUntil([&] { return (shown = shownValue()) == expected; }, 10000),
                     qPrintable(QStringLiteral("%1: the value box shows %2, not %3")
                                    .arg(QString::fromLatin1(key)).arg(shown).arg(expected)));
            const std::optional<double> told = bus_->value(*bar);
            if (told != std::optional<double>(expected))
                treeFaults_ << QStringLiteral("the settings dialog: after %1 the list font's bar tells %2 as its value, not %3")
                                   .arg(QString::fromLatin1(key))
                                   .arg(told ? QString::number(*told) : QStringLiteral("no value"))
                                   .arg(expected);
        }

        QVERIFY2(treeFaults_.isEmpty(), qPrintable(treeFaultsSeen()));
        QVERIFY(run.end());
    }

    void theCutClipboardByKeys()
    {
        const QStringList pictures = writePictures(media(QStringLiteral("cut")), colours_.mid(0, 2));
        QVERIFY(!pictures.isEmpty());
        Run run(*bus_);
        const QString player = run.startOnPictures(pictures);
        QVERIFY(!player.isEmpty());
        const QString caption = playerCaption(1, 2, pictures[0]);
        QVERIFY(run.click(run.findNamed(caption, pt::Cut)));
        const QString gallery = waitForWindowId(run.process(), GalleryTitle, 20000);
        QVERIFY2(!gallery.isEmpty(), "カット opened no cut clipboard");
        const QRect narrow = waitForSettledWindow(run.process(), GalleryTitle);
        QVERIFY(narrow.isValid());
        noteTreeFaults(QStringLiteral("the cut clipboard"), run.tree(GalleryTitle), QStringLiteral("frame"));

        // Return on the thumbnail: the enlarged view; Escape: back.
        QVERIFY(focusWindow(gallery));
        const Run::Title title = Run::fixed(GalleryTitle);
        QVERIFY2(run.tabTo(gallery, title, [](const AccessibleNode &n) { return n.name == ut::Thumbnail; }),
                 "Tab does not reach the cut's thumbnail");
        QVERIFY(pressKeyIn(gallery, QStringLiteral("Return")));
        QRect enlarged;
        QVERIFY2(pollUntil(
                     [&] {
                         enlarged = windowRect(run.process(), GalleryTitle);
                         return enlarged.isValid() && enlarged.size() != narrow.size();
                     },
                     10000),
                 "Return on the thumbnail left the window as it was");
        QVERIFY(waitForSettledWindow(run.process(), GalleryTitle).isValid());
        noteTreeFaults(QStringLiteral("the enlarged view"), run.tree(GalleryTitle), QStringLiteral("frame"));
        QVERIFY(pressKeyIn(gallery, QStringLiteral("Escape")));
        QVERIFY2(pollUntil([&] { return windowRect(run.process(), GalleryTitle).size() == narrow.size(); }, 10000),
                 "Escape did not leave the enlarged view");

        // Escape once more does nothing; Ctrl+C after it copies the cut, so
        // once the cut is on the clipboard the Escape has been dealt with.
        QVERIFY(pressKeyIn(gallery, QStringLiteral("Escape")));
        QVERIFY(pressKeyIn(gallery, QStringLiteral("ctrl+c")));
        const QImage pasted = waitForPastedPicture(PictureSize, colours_[0]);
        QVERIFY2(pasted.size() == PictureSize, qPrintable(describePicture(pasted)));
        QCOMPARE(windowRect(run.process(), GalleryTitle).size(), narrow.size());
        QVERIFY2(run.findNamed(GalleryTitle, ut::Thumbnail, 5000), "the cut went");
        QVERIFY2(treeFaults_.isEmpty(), qPrintable(treeFaultsSeen()));
        QVERIFY(run.end());
    }

    void thePrintWindowByKeys()
    {
        const testsupport::TestPrintQueue queue = testsupport::testPrintQueue();
        if (!queue.unavailable.isEmpty())
            QSKIP(qPrintable(queue.unavailable));
        const QStringList pictures = writePictures(media(QStringLiteral("print")), colours_.mid(0, 2));
        QVERIFY(!pictures.isEmpty());
        Run run(*bus_, queue.printer);
        const QString player = run.startOnPictures(pictures);
        QVERIFY(!player.isEmpty());
        const QString caption = playerCaption(1, 2, pictures[0]);
        QVERIFY(run.click(run.findNamed(caption, pt::Print)));
        const QString printTitle = quorvid::printtexts::PlayerCaptionStart + caption + quorvid::printtexts::CaptionEnd;
        const QString print = waitForWindowId(run.process(), printTitle, 20000);
        QVERIFY2(!print.isEmpty(), "印刷 opened no print window");
        QVERIFY(waitForSettledWindow(run.process(), printTitle).isValid());
        const Run::Title title = Run::fixed(printTitle);
        noteTreeFaults(QStringLiteral("the print window"), run.tree(printTitle), QStringLiteral("frame"));

        // Its 印刷 by keys opens the panel; the magnification's bar moves
        // a percent a step.
        QVERIFY(focusWindow(print));
        QVERIFY2(run.tabTo(print, title, [](const AccessibleNode &n) { return n.name == quorvid::printtexts::Print; }),
                 "Tab does not reach 印刷");
        QVERIFY(pressKeyIn(print, QStringLiteral("space")));
        const QString magnification = quorvid::printtexts::MagnificationSpin;
        QVERIFY2(run.findNamed(printTitle, magnification, 10000), "the print panel did not open");
        QVERIFY(waitForSettledWindow(run.process(), printTitle).isValid());
        noteTreeFaults(QStringLiteral("the print panel"), run.tree(printTitle), QStringLiteral("frame"));
        const std::optional<AccessibleNode> bar =
            run.tabTo(print, title, [&](const AccessibleNode &n) { return n.name == magnification; });
        QVERIFY2(bar, "Tab does not reach the magnification's bar");
        QCOMPARE(bus_->value(*bar), std::optional<double>(100));
        for (const auto &[key, expected] : {std::pair{"Down", 101.0}, std::pair{"Up", 100.0}}) {
            QVERIFY(pressKeyIn(print, QString::fromLatin1(key)));
            std::optional<double> now;
            QVERIFY2(pollUntil([&] { return (now = bus_->value(*bar)) == expected; }, 10000),
                     qPrintable(QStringLiteral("%1: the magnification is %2, not %3")
                                    .arg(QString::fromLatin1(key))
                                    .arg(now.value_or(-1))
                                    .arg(expected)));
        }

        // Escape closes it as its close box does; the player plays on.
        QVERIFY(pressKeyIn(print, QStringLiteral("Escape")));
        QVERIFY2(pollUntil([&] { return windowIds(run.process(), printTitle).isEmpty(); }, 10000),
                 "Escape left the print window open");
        QVERIFY(!windowId(run.process(), caption).isEmpty());
        QCOMPARE(run.process().state(), QProcess::Running);
        QVERIFY2(treeFaults_.isEmpty(), qPrintable(treeFaultsSeen()));
        QVERIFY(run.end());
    }

    void aCatalogBuildEndsOnTheUnreadableFilesPanel()
    {
        // The program started on a folder of two pictures and a file that
        // is none: the build ends on the panel that lists that file.
        Run run(*bus_);
        QVERIFY(run.ok());
        QVERIFY(writeBmp(run.filePath(QStringLiteral("a.bmp")), PictureSize, colours_[0]));
        QVERIFY(writeBmp(run.filePath(QStringLiteral("b.bmp")), PictureSize, colours_[1]));
        const QString broken = run.filePath(QStringLiteral("c.bmp"));
        QVERIFY(testsupport::writeFile(broken, "BM no picture"));
        QVERIFY(run.start({}));
        QVERIFY(waitForSettledWindow(run.process(), MainTitle).isValid());
        QVERIFY(run.click(run.findNamed(MainTitle, quorvid::texts::Catalog)));
        const QString catalog = waitForWindowId(run.process(), CatalogTitle, 30000);
        QVERIFY2(!catalog.isEmpty(), "ｶﾀﾛｸﾞ opened no catalog window");
        const QString caption = playerCaption(3, 3, broken);
        QVERIFY2(run.findNamed(caption, pt::Confirm, 60000), "the build did not end on the unreadable files' panel");
        const QString player = windowId(run.process(), caption);
        QVERIFY(!player.isEmpty());

        const QList<AccessibleNode> tree = run.tree(caption);
        noteTreeFaults(QStringLiteral("the player with the unreadable files"), tree, QStringLiteral("frame"));
        for (const QString &shown : {pt::Unreadable, broken}) {
            const bool found = std::any_of(tree.cbegin(), tree.cend(),
                                           [&](const AccessibleNode &n) { return n.showing() && n.name == shown; });
            QVERIFY2(found, qPrintable(QStringLiteral("the panel does not read \"%1\"").arg(shown)));
        }

        // Its button by keys ends the build: the player goes, the main
        // window comes back, the catalog stays.
        QVERIFY(focusWindow(player));
        QVERIFY2(run.tabTo(player, Run::fixed(caption), [](const AccessibleNode &n) { return n.name == pt::Confirm; }),
                 "Tab does not reach 確      認");
        QVERIFY(pressKeyIn(player, QStringLiteral("space")));
        QVERIFY2(pollUntil([&] { return windowIds(run.process(), caption).isEmpty(); }, 10000),
                 "確      認 left the player open");
        QVERIFY(!waitForWindowId(run.process(), MainTitle, 10000).isEmpty());
        QVERIFY(!windowId(run.process(), CatalogTitle).isEmpty());

        noteTreeFaults(QStringLiteral("the catalog window"), run.tree(CatalogTitle), QStringLiteral("frame"));
        QVERIFY(pressKeyIn(catalog, QStringLiteral("Escape")));
        QVERIFY2(pollUntil([&] { return windowIds(run.process(), CatalogTitle).isEmpty(); }, 10000),
                 "Escape left the catalog window open");
        QCOMPARE(run.process().state(), QProcess::Running);
        QVERIFY(!windowId(run.process(), MainTitle).isEmpty());
        QVERIFY2(treeFaults_.isEmpty(), qPrintable(treeFaultsSeen()));
        QVERIFY(run.end());
    }

    void escapeDuringACatalogBuildAsksWhetherToStop()
    {
        // A build of 2000 small pictures still runs when Escape comes to the
        // catalog window, and waits while its question is up. The real box
        // is answered by key: No builds on, Yes stops and closes the window.
        Run run(*bus_);
        QVERIFY(run.ok());
        for (int i = 0; i < 2000; ++i)
            QVERIFY(writeBmp(run.filePath(QStringLiteral("p%1.bmp").arg(i, 4, 10, QLatin1Char('0'))), {16, 12},
                             colours_[i % 3]));
        QVERIFY(run.start({}));
        QVERIFY(waitForSettledWindow(run.process(), MainTitle).isValid());
        QVERIFY(run.click(run.findNamed(MainTitle, quorvid::texts::Catalog)));
        const QString catalog = waitForWindowId(run.process(), CatalogTitle, 30000);
        QVERIFY2(!catalog.isEmpty(), "ｶﾀﾛｸﾞ opened no catalog window");
        const QString stopTitle = quorvid::catalogtexts::StopTitle;
        for (const QString &answer : {QStringLiteral("n"), QStringLiteral("y")}) {
            QVERIFY(pressKeyIn(catalog, QStringLiteral("Escape")));
            const QString box = waitForWindowId(run.process(), stopTitle, 10000);
            QVERIFY2(!box.isEmpty(), "Escape during the build asked nothing");
            // The main window comes back only when the build has ended.
            QVERIFY2(windowId(run.process(), MainTitle).isEmpty(), "the build ended before the question");
            QVERIFY(pressKeyIn(box, answer));
            QVERIFY2(pollUntil([&] { return windowIds(run.process(), stopTitle).isEmpty(); }, 10000),
                     "the question stayed up");
            if (answer == QStringLiteral("n"))
                QVERIFY2(!windowId(run.process(), CatalogTitle).isEmpty(), "No closed the catalog window");
        }
        QVERIFY2(pollUntil([&] { return windowIds(run.process(), CatalogTitle).isEmpty(); }, 10000),
                 "Yes left the catalog window open");
        QVERIFY2(!waitForWindowId(run.process(), MainTitle, 10000).isEmpty(), "Yes left the build running");
        QCOMPARE(run.process().state(), QProcess::Running);
        QVERIFY(run.end());
    }

    void deleteOnTheRegisteredList()
    {
        Run run(*bus_);
        QVERIFY(run.ok());
        QVERIFY(!writePictures(run.folder(), colours_).isEmpty());
        QVERIFY(run.start({}));
        const QString main = waitForWindowId(run.process(), MainTitle);
        QVERIFY(!main.isEmpty());
        QVERIFY(waitForSettledWindow(run.process(), MainTitle).isValid());
        noteTreeFaults(QStringLiteral("the main window"), run.tree(MainTitle), QStringLiteral("frame"));

        // 全 登 録 lists the three pictures.
        const auto entries = [&] {
            const std::optional<AccessibleNode> list = run.find(MainTitle, [](const AccessibleNode &n) {
                return n.role == QLatin1String("list") && n.name == quorvid::texts::RegisteredHeader;
            }, 5000);
            QList<AccessibleNode> items;
            if (list) {
                for (const AccessibleNode &n : bus_->children(*list))
                    if (n.role == QLatin1String("list item"))
                        items << n;
            }
            return items;
        };
        QVERIFY(run.click(run.findNamed(MainTitle, quorvid::texts::RegisterAll)));
        QList<AccessibleNode> listed;
        QVERIFY2(pollUntil([&] { return (listed = entries()).size() == 3; }, 10000),
                 qPrintable(QStringLiteral("registered: ") + briefly(listed)));

        // The first entry selected by a click, Delete: the other two stay.
        const QString first = listed.first().name;
        QVERIFY(run.click(listed.first()));
        QVERIFY(pollUntil([&] { return (bus_->states(entries().value(0)) & AccessibleNode::Selected) != 0; }, 10000));
        QVERIFY(pressKeyIn(main, QStringLiteral("Delete")));
        QVERIFY2(pollUntil([&] { return (listed = entries()).size() == 2; }, 10000),
                 qPrintable(QStringLiteral("after Delete: ") + briefly(listed)));
        QVERIFY2(std::none_of(listed.cbegin(), listed.cend(), [&](const AccessibleNode &n) { return n.name == first; }),
                 qPrintable(QStringLiteral("Delete took another entry than ") + first));
        QVERIFY2(treeFaults_.isEmpty(), qPrintable(treeFaultsSeen()));
        QVERIFY(run.end());
    }
};

QTEST_GUILESS_MAIN(KeyboardRunTest)
#include "keyboard_run_qtest.moc"
