// SPDX-License-Identifier: GPL-3.0-or-later
// A drag from another program, as a file manager starts one: a window
// titled "uri drag source" that, pressed, drags the text/uri-list bytes
// read from the file named on its command line, then ends, a few seconds
// later, with status 0 when the drop was taken as a copy and 1 otherwise.

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(QByteArray uriList) : uriList_(std::move(uriList)) {}

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), uriList_);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction ? "copied" : "not taken");
        std::fflush(stdout);
        // The target reads the dragged data once the drop is over: the
        // source stays a while, as a file manager does.
        QTimer::singleShot(3000, [done] { QApplication::exit(done == Qt::CopyAction ? 0 : 1); });
    }

private:
    QByteArray uriList_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFile list(QFile::decodeName(argv[1]));
    if (!list.open(QIODevice::ReadOnly))
        return 2;
    Source source(list.readAll());
    source.setWindowTitle(QStringLiteral("uri drag source"));
    source.setGeometry(620, 460, 160, 100);
    source.show();
    return app.exec();
}
