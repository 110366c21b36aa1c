#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

// The user guide: a window of its own, beside the main window and not modal,
// showing the HTML shipped in the program's resources. Links inside the guide
// are followed; a link that leads anywhere else is not (the guide never opens
// a browser or the network). Escape or Close hides it; the main window keeps
// the one guide window of the program and shows it again where it was.
class GuideWindow : public QDialog
{
    Q_OBJECT

public:
    explicit GuideWindow(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

    // Where the guide starts: its page in the resources.
    static QUrl homePage();
    // True for a link that stays inside the guide's resources.
    static bool isGuideLink(const QUrl &resolved);

private:
    void followLink(const QUrl &link);

    QTextBrowser *m_browser = nullptr;
};
