#include "widgets/dialogs/guidewindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

// The guide lives in the static library; its registration must be asked for.
static void InitGuideResources()
{
    Q_INIT_RESOURCE(guide);
}

namespace {

// Room for the guide's widest picture (560 pixels) beside the list indent,
// or about 90 characters of text when the user's font is large, and some 45
// lines: a section with its picture, without sideways scrolling. Never more
// than most of the screen.
QSize ReadingSize(const QWidget &window)
{
    const QFontMetrics metrics = window.fontMetrics();
    QSize size(std::max(metrics.averageCharWidth() * 90, 680), std::max(metrics.lineSpacing() * 45, 600));
    if (const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    return size;
}

} // namespace

QUrl GuideWindow::homePage()
{
    return QUrl(QStringLiteral("qrc:/guide/guide.html"));
}

bool GuideWindow::isGuideLink(const QUrl &resolved)
{
    if (resolved.scheme() != QLatin1String("qrc"))
        return false;
    return QFile::exists(QLatin1Char(':') + resolved.path());
}

GuideWindow::GuideWindow(QWidget *parent) : QDialog(parent)
{
    InitGuideResources();
    setObjectName(QStringLiteral("GuideForm"));
    setWindowTitle(QStringLiteral("Rheomark Guide"));
    setModal(false);
    setSizeGripEnabled(true);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("GuideText"));
    // Every link goes through followLink, which keeps to the guide.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &GuideWindow::followLink);
    m_browser->setSource(homePage());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("GuideClose"));
    // The browser keeps the keyboard for scrolling; Enter does not close.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);

    resize(ReadingSize(*this));
    m_browser->setFocus();
}

void GuideWindow::followLink(const QUrl &link)
{
    const QUrl resolved = m_browser->source().resolved(link);
    if (isGuideLink(resolved))
        m_browser->setSource(resolved);
}
