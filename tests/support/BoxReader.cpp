#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

// A Qt plugin a test loads into the client it starts (QT_PLUGIN_PATH naming
// the folder above generic/, QT_QPA_GENERIC_PLUGINS=boxreader): the first
// message box the client shows is written, once the window manager has
// framed it, to the file named by BOXREADER_OUT, and then closed as Escape
// closes it. The file holds the box's frame, the work area of its screen
// (x y width height each) and then its text:
//   frame 475 210 416 348
//   work area 0 0 1366 728
//   <the text>

namespace {

class BoxReader : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_read)
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                m_read = true;
                m_waited.start();
                QTimer::singleShot(20, this, [this, box = QPointer<QMessageBox>(box)] { whenFramed(box); });
            }
        return false;
    }

private:
    void whenFramed(const QPointer<QMessageBox> &box)
    {
        if (!box)
            return;
        if (box->frameGeometry().size() == box->geometry().size() && m_waited.elapsed() < 3000) {
            QTimer::singleShot(20, this, [this, box] { whenFramed(box); });
            return;
        }
        // The window manager's placing may follow its framing.
        QTimer::singleShot(150, this, [this, box] { write(box); });
    }

    void write(const QPointer<QMessageBox> &box)
    {
        if (!box)
            return;
        auto rect = [](const QRect &r) { return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
        QFile out(qEnvironmentVariable("BOXREADER_OUT"));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QStringLiteral("frame %1\nwork area %2\n%3")
                          .arg(rect(box->frameGeometry()), rect(box->screen()->availableGeometry()), box->text())
                          .toUtf8());
            out.close();
        }
        box->reject();
    }

    bool m_read = false;
    QElapsedTimer m_waited;
};

}  // namespace

class BoxReaderPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "boxreader.json")
public:
    QObject *create(const QString &, const QString &) override
    {
        auto *reader = new BoxReader;
        QCoreApplication::instance()->installEventFilter(reader);
        return reader;
    }
};

#include "BoxReader.moc"
