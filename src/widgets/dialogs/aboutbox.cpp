#include "widgets/dialogs/aboutbox.h"

#include "core/makerinfo.h"
#include "core/startup.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/shell/appicon.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

namespace {

AboutBox::UrlOpener &urlOpener()
{
    static AboutBox::UrlOpener opener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return opener;
}

QString hyphenLine()
{
    return QString(72, QLatin1Char('-'));
}

// The window's inside, in twips: the picture fills the right-hand half down
// to the band of credits under it.
constexpr double ClientWidth = 7785;
constexpr double PictureHeight = 4830;
constexpr double CreditLineHeight = 270;
constexpr double CreditsHeight = 4 * CreditLineHeight + 240;
constexpr double ClientHeight = PictureHeight + CreditsHeight;
constexpr double PictureLeft = 3900;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &rect,
                  Qt::Alignment alignment = Qt::AlignCenter)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setAlignment(alignment);
    return label;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    InitPictureResources();
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Rheomark"));
    setMouseTracking(true);

    const auto rect = [this](double left, double top, double width, double height) {
        return TwipsToRect(left, top, width, height, this);
    };

    makeLabel(this, "MakerLabel0", Maker::Organisation, rect(120, 150, 3660, 300));
    makeLabel(this, "MakerLabel1", Maker::Laboratory, rect(120, 450, 3660, 300));

    auto *emblem = makeLabel(this, "MakerImage", {}, rect(1470, 840, 960, 960));
    emblem->setPixmap(QPixmap(QStringLiteral(":/rheomark/emblem.png")));
    emblem->setScaledContents(true);

    m_web = new QLineEdit(Maker::WebAddressShown, this);
    m_web->setObjectName(QStringLiteral("WebLbl"));
    m_web->setGeometry(rect(120, 1920, 3660, 300));
    m_web->setReadOnly(true);
    m_web->setFrame(false);
    m_web->setAlignment(Qt::AlignCenter);
    m_web->setCursor(Qt::PointingHandCursor);
    m_web->setMouseTracking(true);
    m_web->setFocusPolicy(Qt::ClickFocus);
    QFont webFont(QStringLiteral("MS Sans Serif"));
    webFont.setPointSizeF(8.25);
    webFont.setBold(true);
    webFont.setUnderline(true);
    m_web->setFont(webFont);
    QPalette webPalette = m_web->palette();
    webPalette.setColor(QPalette::Base, webPalette.color(QPalette::Button));
    m_web->setPalette(webPalette);
    setWebHighlighted(false);
    m_web->installEventFilter(this);

    auto *title = makeLabel(this, "TitleLabel", QStringLiteral("Rheomark"), rect(120, 2340, 3660, 540));
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPointSizeF(15.75);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    titleFont.setUnderline(true);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    title->setPalette(titlePalette);

    // The program's icon, as on the desktop, beside its name.
    auto *icon = makeLabel(this, "AppIcon", {}, rect(600, 2370, 480, 480));
    icon->setPixmap(RheomarkIcon().pixmap(icon->size()));

    // The title above names the program; this line only its version.
    makeLabel(this, "VersionLabel", VersionCaption(), rect(120, 2960, 3660, 300));
    makeLabel(this, "DateLabel", VersionDate(), rect(120, 3260, 3660, 300));

    m_details = new QPushButton(QStringLiteral("&Details"), this);
    m_details->setObjectName(QStringLiteral("DetailsButton"));
    m_details->setGeometry(rect(1290, 4020, 1320, 420));
    connect(m_details, &QPushButton::clicked, this, &AboutBox::showDetails);
    // Escape closes the box as a click on it does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The picture fills the right-hand half; its texts stand on it.
    const QRect pictureRect = rect(PictureLeft, 0, ClientWidth - PictureLeft, PictureHeight);
    auto *picture = makeLabel(this, "FlumeImage", {}, pictureRect);
    picture->setPixmap(QPixmap(QStringLiteral(":/rheomark/flume.png")));
    picture->setScaledContents(true);

    const double pictureWidth = ClientWidth - PictureLeft;
    auto *explanation = makeLabel(picture, "ExplanationLabel0",
                                  QStringLiteral("Software for creating custom flume and weir wall gages"),
                                  rect(180, 180, pictureWidth - 360, 700));
    explanation->setWordWrap(true);
    QFont explanationFont = explanation->font();
    explanationFont.setBold(true);
    explanationFont.setPointSizeF(explanationFont.pointSizeF() * 1.15);
    explanation->setFont(explanationFont);
    QPalette explanationPalette = explanation->palette();
    explanationPalette.setColor(QPalette::WindowText, Qt::white);
    explanation->setPalette(explanationPalette);

    // The credits stand on a band of the sky's colour under the picture, not
    // over its drawing.
    auto *credits = makeLabel(this, "CreditsBand", {}, rect(PictureLeft, PictureHeight, pictureWidth, CreditsHeight));
    credits->setAutoFillBackground(true);
    QPalette creditsPalette = credits->palette();
    creditsPalette.setColor(QPalette::Window, QColor(0x0c, 0x1a, 0x40));
    credits->setPalette(creditsPalette);
    const QString authors[] = {Maker::Author, Maker::ParentBody, Maker::Laboratory, Maker::City};
    const char *authorNames[] = {"AuthorsLabel0", "AuthorsLabel1", "AuthorsLabel2", "AuthorsLabel3"};
    for (int i = 0; i < 4; ++i) {
        auto *label = makeLabel(credits, authorNames[i], authors[i],
                                rect(120, 120 + i * CreditLineHeight, pictureWidth - 240, CreditLineHeight));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::yellow);
        label->setPalette(palette);
    }

    // Every label and picture gives the web address its normal colour back.
    for (QLabel *label : findChildren<QLabel *>()) {
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }

    setFixedSize(TwipsToRect(0, 0, ClientWidth, ClientHeight, this).size());
    CenterForm(this);
}

AboutBox::~AboutBox() = default;

QString AboutBox::detailsText()
{
    const QStringList lines = {
        VersionTitle().trimmed(),
        QStringLiteral("Released ") + VersionDate(),
        hyphenLine(),
        QStringLiteral("Rheomark designs and prints wall gages for flumes and weirs."),
        QStringLiteral("It is free software under the GNU General Public License,"),
        QStringLiteral("version 3 or later."),
        QString(),
        QStringLiteral("To report problems or make suggestions for improvement,"),
        QStringLiteral("write to ") + Maker::SupportEmail
            + QStringLiteral(", naming the version above and,"),
        QStringLiteral("where you can, sending the gage layout file (.gag) concerned."),
        QString(),
        QStringLiteral("The latest version of Rheomark is available at:"),
        Maker::DownloadAddress,
        hyphenLine(),
        QStringLiteral("Running on Qt ") + QString::fromLatin1(qVersion()),
    };
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

void AboutBox::showDetails()
{
    Dialogs().message(this, QStringLiteral("About Rheomark"), detailsText(),
                      UserDialogs::Buttons::Ok, UserDialogs::Icon::Information);
}

void AboutBox::setUrlOpener(UrlOpener opener)
{
    urlOpener() = opener ? std::move(opener)
                         : [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void AboutBox::setWebHighlighted(bool highlighted)
{
    QPalette palette = m_web->palette();
    palette.setColor(QPalette::Text,
                     highlighted ? QColor(Qt::blue) : this->palette().color(QPalette::WindowText));
    m_web->setPalette(palette);
}

void AboutBox::openWebPage()
{
    m_web->selectAll();
    urlOpener()(QUrl(Maker::WebAddress));
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_web) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
            setWebHighlighted(true);
            break;
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton
                && m_web->rect().contains(mouse->position().toPoint()))
                openWebPage();
            break;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::MouseMove) {
        setWebHighlighted(false);
    }
    return QWidget::eventFilter(watched, event);
}

void AboutBox::mouseMoveEvent(QMouseEvent *event)
{
    setWebHighlighted(false);
    QWidget::mouseMoveEvent(event);
}

// Presses on the labels and pictures reach the window too: the whole picture
// area closes the box, the Details button and the web address do not.
void AboutBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}
