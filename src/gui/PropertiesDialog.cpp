/*
 * Builds the Properties dialog over a TPropertiesDialogState and runs it. The constructor lays out
 * the tag fields, the cover group and OK/Cancel once. Execute lets the state open, fills the
 * controls with ShowValues and runs the dialog modally. On OK, done copies the controls back with
 * TakeValues and lets the state confirm, staying open when the state refuses. Assign and Clear act
 * on the state, then redraw the cover from it.
 */
#include "gui/PropertiesDialog.h"

#include "app/PropertiesDialogState.h"
#include "gui/TrackNumberSpinBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Side of the square cover view in pixels; the image is scaled to fit inside its frame.
constexpr int CoverSize = 200;

// Gives each line edit an object name and a shared minimum width, so the form's field column keeps
// room.
QLineEdit* LineEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(260);
    return edit;
}

} // namespace

PropertiesDialog::PropertiesDialog(TPropertiesDialogState& state, QWidget* parent)
    : QDialog(parent), FState(state), FArtist(LineEdit("ArtistEdit")),
      FTitle(LineEdit("TitleEdit")), FTrackNumber(new TrackNumberSpinBox),
      FAlbumTitle(LineEdit("AlbumTitleEdit")), FYear(LineEdit("YearEdit")), FGenre(new QComboBox),
      FComments(LineEdit("CommentsEdit")), FFileNameLabel(new QLabel), FCoverView(new QLabel),
      FAssign(new QPushButton(QStringLiteral("Assign..."))),
      FClear(new QPushButton(QStringLiteral("Clear"))) {
    setWindowTitle(QStringLiteral("Properties"));
    setObjectName(QStringLiteral("PropertiesDialog"));

    // At most four characters, and the validator admits only digits; "[0-9]*" also accepts an
    // empty year.
    FYear->setMaxLength(4);
    FYear->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FYear));
    FGenre->setObjectName(QStringLiteral("GenreComboBox"));
    // A genre can be typed or picked; NoInsert keeps typed text out of the item list, so the list
    // stays as ShowValues filled it.
    FGenre->setEditable(true);
    FGenre->setInsertPolicy(QComboBox::NoInsert);

    // Which file the fields belong to; a long name is shortened to the dialog's width in
    // showEvent, and the tooltip holds the whole path.
    FFileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FFileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored lets the label be narrower than its text, so a long name cannot widen the fixed-size
    // dialog; showEvent elides it instead.
    FFileNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = FFileNameLabel->font();
    bold.setBold(true);
    FFileNameLabel->setFont(bold);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Artist :"), FArtist);
    fields->addRow(QStringLiteral("Title :"), FTitle);
    fields->addRow(QStringLiteral("Track Number :"), FTrackNumber);
    fields->addRow(QStringLiteral("Album Title :"), FAlbumTitle);
    fields->addRow(QStringLiteral("Year :"), FYear);
    fields->addRow(QStringLiteral("Genre :"), FGenre);
    fields->addRow(QStringLiteral("Comments :"), FComments);

    FCoverView->setObjectName(QStringLiteral("CoverArtImage"));
    FCoverView->setFixedSize(CoverSize, CoverSize);
    FCoverView->setAlignment(Qt::AlignCenter);
    FCoverView->setWordWrap(true);
    FCoverView->setFrameShape(QFrame::StyledPanel);
    FAssign->setObjectName(QStringLiteral("CoverArtAssignButton"));
    FClear->setObjectName(QStringLiteral("CoverArtClearButton"));
    auto* coverButtons = new QHBoxLayout;
    coverButtons->addWidget(FAssign);
    coverButtons->addWidget(FClear);
    auto* cover = new QGroupBox(QStringLiteral("Cover Art"));
    auto* coverLayout = new QVBoxLayout(cover);
    coverLayout->addWidget(FCoverView, 0, Qt::AlignHCenter);
    coverLayout->addLayout(coverButtons);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(cover);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FFileNameLabel);
    layout->addLayout(top);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Made the default only now that it is inside the dialog: before, the dialog did not know
    // it and handed Enter to the first button of its own, "Assign...".
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    // Tab order follows the visual order: fields top to bottom, then the cover buttons, then OK
    // and Cancel, each widget linked to the next.
    QWidget* const order[] = {FArtist,
                              FTitle,
                              FTrackNumber,
                              FAlbumTitle,
                              FYear,
                              FGenre,
                              FComments,
                              FAssign,
                              FClear,
                              buttons->button(QDialogButtonBox::Ok),
                              buttons->button(QDialogButtonBox::Cancel)};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Each cover button changes the image held by the state; the view is then redrawn, since the
    // label shows only what ShowCover last gave it.
    connect(FAssign, &QPushButton::clicked, this, [this] {
        FState.AssignButtonClick();
        ShowCover();
    });
    connect(FClear, &QPushButton::clicked, this, [this] {
        FState.ClearButtonClick();
        ShowCover();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool PropertiesDialog::Execute() {
    // When the state refuses to open, no control is filled and no dialog shows.
    if (!FState.Open())
        return false;
    ShowValues();
    return exec() == QDialog::Accepted;
}

void PropertiesDialog::done(int result) {
    // OK writes the file; values it refuses keep the dialog open with their message.
    if (result == QDialog::Accepted) {
        TakeValues();
        // Returning without QDialog::done keeps exec running with the edits still in the controls.
        // Cancel and close skip TakeValues, so nothing is handed to the state.
        if (FState.Confirm() == TPropertiesDialogState::TConfirmed::StayOpen)
            return;
    }
    QDialog::done(result);
}

void PropertiesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The layout has its width now.
    FFileNameLabel->setText(FFileNameLabel->fontMetrics().elidedText(
        QFileInfo(FState.FileName()).fileName(), Qt::ElideMiddle, FFileNameLabel->width()));
    // Moves the dialog so its centre meets the main window's frame centre; with no parent it stays
    // where Qt placed it.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        move(window->frameGeometry().center() - rect().center());
    FArtist->setFocus();
}

void PropertiesDialog::ShowValues() {
    FFileNameLabel->setToolTip(FState.FileName());
    const TPropertiesValues& v = FState.Values();
    FArtist->setText(v.Artist);
    FTitle->setText(v.Title);
    FTrackNumber->SetText(v.TrackNumber);
    FAlbumTitle->setText(v.AlbumTitle);
    FYear->setText(v.Year);
    // Items are reloaded on each use; index -1 drops any selection, so setEditText shows the
    // file's own genre, even one not in the list.
    FGenre->clear();
    FGenre->addItems(FState.GenreItems());
    FGenre->setCurrentIndex(-1);
    FGenre->setEditText(v.Genre);
    FComments->setText(v.Comments);
    ShowCover();
}

void PropertiesDialog::ShowCover() {
    const QImage& image = FState.CoverImage();
    // With no image the pixmap is cleared before the note is set, so the label shows the note.
    if (image.isNull()) {
        FCoverView->setPixmap(QPixmap());
        FCoverView->setText(FState.CoverNote());
        return;
    }
    // Scaled into the frame's inner area, keeping proportions: if that area is 196x196, a 400x200
    // image becomes 196x98.
    const QSize inner = FCoverView->contentsRect().size();
    FCoverView->setPixmap(
        QPixmap::fromImage(image.scaled(inner, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PropertiesDialog::TakeValues() {
    TPropertiesValues& v = FState.Values();
    v.Artist = FArtist->text();
    v.Title = FTitle->text();
    v.TrackNumber = FTrackNumber->Text();
    v.AlbumTitle = FAlbumTitle->text();
    v.Year = FYear->text();
    // On an editable combo this is the text as typed, so a genre outside the list is kept.
    v.Genre = FGenre->currentText();
    v.Comments = FComments->text();
}
