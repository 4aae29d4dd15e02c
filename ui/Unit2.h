// The About box, Form2: name and version, build date, the application's
// picture, the licence notice and the two links to the maker.
#pragma once

#include <QDialog>

#include "ui/link_opener.h"

class LinkLabel;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;

class TForm2 final : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    // Where the two links lead.
    static QUrl SiteUrl();
    static QUrl MailUrl();
    // What the links are opened with; the desktop's opener unless set.
    void SetLinkOpener(LinkOpener opener) { opener_ = std::move(opener); }

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    LinkLabel* Label3 = nullptr;
    LinkLabel* Label4 = nullptr;

private slots:
    void Label3Click();
    void Label4Click();

private:
    void FormCreate();
    void FitToTexts();
    // Opens the link; when the desktop cannot, shows the message and the
    // address, selectable so that it can be copied.
    void Follow(const QUrl& url, const char* notOpened, const QString& address);

    LinkOpener opener_ = OpenThroughDesktop;
};
