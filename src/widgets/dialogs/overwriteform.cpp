#include "widgets/dialogs/overwriteform.h"

#include "widgets/parts/formscaling.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Laid out in twips for a screen of 9600 x 7200 twips.
constexpr double DesignScreenWidth = 9600;
constexpr double DesignScreenHeight = 7200;
constexpr double DesignWidth = 6996;
constexpr double DesignHeight = 3384;

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

AskFileExistsFunction &askFunction()
{
    static AskFileExistsFunction ask;
    return ask;
}

} // namespace

OverWriteForm::OverWriteForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("OverWriteForm"));
    setWindowTitle(QStringLiteral("File Exists"));
    setModal(true);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSizeF(9.75);
    setFont(formFont);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("OverWriteMsgBox"));
    m_message->setTextFormat(Qt::RichText);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setWordWrap(false);
    m_message->setAutoFillBackground(true);
    m_message->setBackgroundRole(QPalette::Base);
    QFont messageFont(QStringLiteral("MS Sans Serif"));
    messageFont.setPointSizeF(8.25);
    m_message->setFont(messageFont);
    m_message->setGeometry(TwipsToRect(120, 120, 4680, 2940, this));

    const QString captions[3] = {QStringLiteral("&Append to Existing File"),
                                 QStringLiteral("&Overwrite Existing File"), QStringLiteral("&Cancel")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("ResultBtn%1").arg(i));
        b->setAutoDefault(false);
        b->setGeometry(TwipsToRect(4920, 240 + 1020 * i, 1860, 540, this));
        connect(b, &QPushButton::clicked, this, [this, i] { resultButtonClicked(i); });
        m_buttons[i] = b;
    }

    m_passToOverWrite = new QLabel(QStringLiteral("Label1"), this);
    m_passToOverWrite->setObjectName(QStringLiteral("PassToOverWrite"));
    m_passToOverWrite->hide();

    SetFormSizeTwips(this, DesignWidth, DesignHeight);
    ScaleFormToScreen(this, DesignScreenWidth, DesignScreenHeight, DesignWidth, DesignHeight, false);
    fitButtonsToCaptions();
    CenterForm(this);
    setFixedSize(size());
}

// The design width holds the captions only in the font it was drawn with;
// wider fonts or a larger scale widen the buttons, and the form with them.
void OverWriteForm::fitButtonsToCaptions()
{
    int needed = 0;
    for (QPushButton *b : m_buttons)
        needed = qMax(needed, b->sizeHint().width());
    const int extra = needed - m_buttons[0]->width();
    if (extra <= 0)
        return;
    for (QPushButton *b : m_buttons)
        b->resize(needed, b->height());
    resize(width() + extra, height());
}

void OverWriteForm::setPath(const QString &path)
{
    m_path = path;
    m_passToOverWrite->setText(path);
    drawMessage();
}

void OverWriteForm::drawMessage()
{
    // Line by line, as the window always drew it: the path whole and in red.
    const QString red = QStringLiteral("<span style=\"color:#ff0000\">%1</span>");
    QStringList lines;
    lines << QString() << red.arg(escaped(QStringLiteral("  ") + m_path)) << QString()
          << escaped(QStringLiteral("  This file already exists.  You may:")) << QString()
          << escaped(QStringLiteral("  * Append to the end of the existing file")) << QString()
          << escaped(QStringLiteral("  * Overwrite the existing file")) << QString()
          << escaped(QStringLiteral("  * Cancel this operation"));
    m_message->setText(QStringLiteral("<div style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>"))
                       + QStringLiteral("</div>"));
}

QString OverWriteForm::messageText() const
{
    QStringList lines{QString(), QStringLiteral("  ") + m_path, QString(),
                      QStringLiteral("  This file already exists.  You may:"), QString(),
                      QStringLiteral("  * Append to the end of the existing file"), QString(),
                      QStringLiteral("  * Overwrite the existing file"), QString(),
                      QStringLiteral("  * Cancel this operation")};
    return lines.join(QLatin1Char('\n'));
}

void OverWriteForm::showEvent(QShowEvent *event)
{
    m_answered = false;
    drawMessage();
    QDialog::showEvent(event);
}

OverwriteChoice OverWriteForm::ask(const QString &path)
{
    setPath(path);
    m_answered = false;
    m_choice = OverwriteChoice::Cancel;
    exec();
    return m_choice;
}

void OverWriteForm::resultButtonClicked(int index)
{
    if (index < 0 || index > 2)
        return;
    m_answered = true;
    m_choice = OverwriteChoice(index);
    done(index);
}

void OverWriteForm::reject()
{
    if (!m_answered)
        return;
    QDialog::reject();
}

void OverWriteForm::closeEvent(QCloseEvent *event)
{
    if (!m_answered) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

OverwriteChoice AskFileExists(QWidget *parent, const QString &path)
{
    // The window is one for the whole program, modal to all of it, so it does
    // not belong to the window that asks.
    if (const AskFileExistsFunction &ask = askFunction())
        return ask(parent, path);
    // Created at its first use, then only hidden and shown again.
    static QPointer<OverWriteForm> form;
    if (!form) {
        form = new OverWriteForm(nullptr);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
    }
    return form->ask(path);
}

void SetAskFileExists(AskFileExistsFunction ask)
{
    askFunction() = std::move(ask);
}
