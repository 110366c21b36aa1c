#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;

// The about box, which doubles as the splash window: the program's names, the
// version caption and release date, the maker's web address and a Details
// button. It is a small fixed-size window owned by the main window, shown
// without waiting; any mouse press on its background or its pictures closes
// it, and closing destroys it (WA_DeleteOnClose).
//
// How the main window uses it:
//
//     QPointer<AboutBox> m_about;                    // loaded while non-null
//     void showAboutBox() {
//         if (!m_about)
//             m_about = new AboutBox(this);          // loads: captions, centred
//         m_about->show();                           // a box already shown stays
//         m_about->raise();                          // as it is, brought forward
//     }
//     void unloadAboutBox() { delete m_about; }      // before the gage windows go
//
// The child controls carry object names (VersionLabel, DateLabel, WebLbl,
// DetailsButton, FlumeImage, AppIcon...) for tests.
class AboutBox : public QWidget
{
    Q_OBJECT

public:
    // Loads the box: titles and captions set (VersionTitle, VersionDate), the
    // author labels bold, the window centred on the screen.
    explicit AboutBox(QWidget *parent = nullptr);
    ~AboutBox() override;

    // The text of the Details message: version and release date, what the
    // program is and its licence, where to report problems and where to get
    // the latest version, and the Qt it runs on; each line ending in LF.
    static QString detailsText();

    // Shows the Details message through Dialogs().
    void showDetails();

    // How the web page is opened; QDesktopServices::openUrl unless a test
    // replaces it.
    using UrlOpener = std::function<void(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setWebHighlighted(bool highlighted);
    void openWebPage();

    QLineEdit *m_web = nullptr;
    QPushButton *m_details = nullptr;
};
