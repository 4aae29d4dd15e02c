/*
 * Builds a fixed-size information dialog whose controls sit at absolute coordinates. The
 * constructor sets captions and fonts, FitToTexts then enlarges whatever the real fonts need,
 * working from the labels outwards to the window, and FormCreate fills in the picture and the
 * notice text. A click on a link label goes through its slot to Follow, which hands the address to
 * the opener along with a callback that shows it in a message box. The child widgets are owned by
 * their Qt parents.
 */
#include "ui/Unit2.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUrl>

#include "core/platform.h"
#include "core/texts.h"
#include "ui/app_picture.h"
#include "ui/link_label.h"
#include "ui/text_fit.h"

// The two addresses are build settings (KRANNOVELT_SITE_URL, KRANNOVELT_MAIL).
#if !defined(KRANNOVELT_SITE_URL) || !defined(KRANNOVELT_MAIL)
#error "KRANNOVELT_SITE_URL and KRANNOVELT_MAIL must be defined by the build"
#endif

namespace {

QString T(const char* s) { return QString::fromUtf8(s); }
QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }

// The box's own font, MS Sans Serif where it exists, of the given pixel height.
QFont SansSerif(int pixels) {
    QFont f;
    // Families are tried in this order. The size is in pixels, not points, because the control
    // geometry is in pixels too.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    f.setPixelSize(pixels);
    return f;
}

// Impact when installed; otherwise a bold condensed face, made small enough
// for the text to fit the label.
QFont TitleFont(const QString& text, int width) {
    QFont f;
    if (QFontDatabase::hasFamily(QStringLiteral("Impact"))) {
        f.setFamily(QStringLiteral("Impact"));
        f.setPixelSize(16);
        return f;
    }
    f.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                   QStringLiteral("Arial Narrow"), QStringLiteral("Sans Serif")});
    f.setStretch(QFont::Condensed);
    f.setBold(true);
    // Tries 16 down to 9 pixels and stops at the first size that fits. If none does, the font
    // stays at 9 and FitToTexts has to widen the label. The metrics are rebuilt on each pass
    // because they describe the font as it was when they were made.
    for (int px = 16; px > 8; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= width) break;
    }
    return f;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setFont(font);
    return l;
}

QFrame* MakeBevel(QWidget* parent, QRect geometry) {
    auto* b = new QFrame(parent);
    b->setFrameStyle(QFrame::Box | QFrame::Sunken);
    b->setGeometry(geometry);
    // A frame can lie over other controls, as Bevel2 does over Image1, so mouse events pass
    // through it.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    return b;
}

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(T(kn::text::kAboutCaption));
    // Only the designed size: FitToTexts may enlarge it, but this also sets the minimum, so the
    // box never ends up smaller.
    setFixedSize(277, 193);
    setFont(SansSerif(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Q(kn::clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);
    // An explicit position also keeps QDialog from centring itself over its parent when shown.
    move(402, 336);

    // In the order of the form; later controls lie above earlier ones.
    Bevel1 = MakeBevel(this, QRect(0, 1, 277, 192));

    const QString name = T(kn::text::kAboutName);
    Label1 = MakeLabel(this, name, QRect(48, 8, 151, 20), TitleFont(name, 151));
    QPalette navy = Label1->palette();
    navy.setColor(QPalette::WindowText, Q(kn::clNavy));
    Label1->setPalette(navy);

    Label2 = MakeLabel(this, T(kn::text::kAboutRights), QRect(5, 176, 264, 13), SansSerif(7));

    Image1 = new QLabel(this);
    Image1->setGeometry(5, 8, 33, 33);
    // The picture is 32 pixels square and the label 33, so the spare pixel falls at the right and
    // bottom.
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bevel2 = MakeBevel(this, QRect(5, 8, 33, 33));

    Label5 = MakeLabel(this, T(kn::text::kAboutBuildDate), QRect(48, 30, 205, 13), SansSerif(11));

    GroupBox1 = new QGroupBox(T(kn::text::kAboutLicence), this);
    GroupBox1->setGeometry(5, 48, 268, 121);

    // Coordinates from here on are relative to GroupBox1. The memo ends at 16 + 73 = 89, just
    // above Label3 at 90, which is 48 + 90 = 138 in the window.
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setGeometry(8, 16, 249, 73);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    QFont linkFont = SansSerif(11);
    linkFont.setUnderline(true);
    Label3 = new LinkLabel(T(kn::text::kAboutSite), GroupBox1);
    Label3->setGeometry(8, 90, 194, 13);
    Label3->setFont(linkFont);
    Label4 = new LinkLabel(T(kn::text::kAboutMail), GroupBox1);
    Label4->setGeometry(8, 104, 86, 13);
    Label4->setFont(linkFont);
    // Must follow every caption and font set above, the window title included, since the fitting
    // measures them.
    FitToTexts();
    connect(Label3, &LinkLabel::Clicked, this, &TForm2::Label3Click);
    connect(Label4, &LinkLabel::Clicked, this, &TForm2::Label4Click);

    FormCreate();
}

// The designed sizes were made for a narrower font than the one in use:
// labels too short for their captions grow to the right, and the group box
// and the window grow with them, keeping the designed room at their edges;
// the frame around the window follows.
void TForm2::FitToTexts() {
    // The casts give the braced list a single element type; without them the loop would not
    // compile.
    for (QLabel* label : {Label1, Label2, Label5, static_cast<QLabel*>(Label3), static_cast<QLabel*>(Label4)})
        GrowToText(*label);
    // The group box has to reach its final size before the window is fitted around it.
    GrowToChildren(*GroupBox1, 8, 0);
    // Lifts the upper limit left by setFixedSize in the constructor, which would otherwise stop
    // the window from growing.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The two fours are the designed gaps: 5 + 268 = 273 of 277 across, and 176 + 13 = 189 of 193
    // down.
    GrowToChildren(*this, 4, 4, Bevel1);
    // Fixes the size again, at the larger of what the controls and the caption need.
    setFixedSize(std::max(width(), TitleBarWidthFor(windowTitle())), height());
    Bevel1->setGeometry(0, 1, width(), height() - 1);
}

void TForm2::FormCreate() {
    Image1->setPixmap(QPixmap::fromImage(AppPicture()));
    Memo1->clear();
    Memo1->setPlainText(T(kn::text::kNoticeDisclaimer) + QLatin1Char('\n') + T(kn::text::kNoticeRights) +
                        QLatin1Char('\n') + T(kn::text::kNoticeLaw) + QLatin1Char('\n') +
                        T(kn::text::kNoticeLiability));
}

// QStringLiteral needs the build setting to be a quoted string literal.
QUrl TForm2::SiteUrl() { return QUrl(QStringLiteral(KRANNOVELT_SITE_URL)); }

QUrl TForm2::MailUrl() { return QUrl(QStringLiteral("mailto:") + QStringLiteral(KRANNOVELT_MAIL)); }

void TForm2::Label3Click() { Follow(SiteUrl(), kn::text::kSiteNotOpened, SiteUrl().toString()); }

// The message shows the bare address, without the mailto: prefix that the URL carries.
void TForm2::Label4Click() { Follow(MailUrl(), kn::text::kMailNotOpened, QStringLiteral(KRANNOVELT_MAIL)); }

void TForm2::Follow(const QUrl& url, const char* notOpened, const QString& address) {
    // The callback holds a guarded pointer and its own copy of the text, so if it runs after the
    // box is deleted it finds null and returns.
    const QPointer<TForm2> self(this);
    const QString text = T(notOpened) + QLatin1Char('\n') + address;
    opener_(url, [self, text] {
        if (!self) return;
        QMessageBox box(QMessageBox::Information, T(kn::text::kAppTitle), text, QMessageBox::Ok, self);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        FitCaption(box);
        box.exec();
    });
}
