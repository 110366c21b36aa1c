#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;


// The answers of the File Exists window; a button's index is its answer.
enum class OverwriteChoice : qint16 { Append = 0, Overwrite = 1, Cancel = 2 };

// "File Exists": asks whether a report goes after the end of an existing file,
// replaces it, or is not written. Only its three buttons close it.
class OverWriteForm : public QDialog
{
    Q_OBJECT

public:
    explicit OverWriteForm(QWidget *parent = nullptr);

    // The path in question; the message is drawn again with it.
    void setPath(const QString &path);
    QString path() const { return m_path; }

    OverwriteChoice choice() const { return m_choice; }
    bool answered() const { return m_answered; }

    // Shows the window modally and returns the button pressed.
    OverwriteChoice ask(const QString &path);

    QPushButton *resultButton(int index) const { return m_buttons[index]; }
    // The message as shown, one line of text per line.
    QString messageText() const;

public slots:
    void resultButtonClicked(int index);
    // Every way of closing but a button is refused until one has been pressed.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void drawMessage();
    void fitButtonsToCaptions();

    QString m_path;
    QLabel *m_message = nullptr;
    QPushButton *m_buttons[3] = {};
    QLabel *m_passToOverWrite = nullptr;
    OverwriteChoice m_choice = OverwriteChoice::Cancel;
    bool m_answered = false;
};

// How the program asks about an existing report file: the File Exists window
// by default; tests put their own answer here.
using AskFileExistsFunction = std::function<OverwriteChoice(QWidget *parent, const QString &path)>;
OverwriteChoice AskFileExists(QWidget *parent, const QString &path);
// Installs the asking function for the rest of the run; an empty one brings
// back the window.
void SetAskFileExists(AskFileExistsFunction ask);
