/*
 * Drives the properties dialog for one main-list row. Open reads the selected row's values and the
 * file's front cover. The cover buttons record a pending cover change. Confirm checks everything
 * and writes it back through a row edit run. Open fills FRecord, FRow, FFileName and FFileCover,
 * which the other methods rely on, so it must succeed first. The shared ID3v2 tag is open only
 * while the cover is read.
 */
#include "app/PropertiesDialogState.h"

#include "app/MainWindowState.h"
#include "app/RowEditing.h"
#include "catalogue/FileAnalysis.h"
#include "fixing/CoverPicture.h"
#include "support/Error.h"

#include <QFileInfo>

namespace {

// Unlike a plain sort, this drops unchecked items first and then keeps only their texts.
QStringList SortedCheckedTexts(const TCheckList& list) {
    TCheckList checked;
    for (const TCheckListItem& item : list)
        if (item.Checked)
            checked.append(item);
    SortCheckList(checked);
    QStringList texts;
    for (const TCheckListItem& item : checked)
        texts.append(item.Text);
    return texts;
}

} // namespace

TPropertiesDialogState::TPropertiesDialogState(TMainWindowState& state) : FState(state) {}

bool TPropertiesDialogState::Open() {
    // The write shows the row again, which must not happen under a running fix or refresh.
    if (!FState.CanChangeList() || FState.MainList().SelectedCount() != 1)
        return false;
    const int index = FState.MainList().FirstSelected();
    // The run with an empty operation name serves here only to read the row as a TFixRow.
    const TFixRow row = TRowEditRun(FState, QString()).Row(index);
    const QString fileName = RowFilePath(row);
    // A row without a record, or one whose file is no longer a regular file, cannot be edited.
    if (!row.Data || !QFileInfo(fileName).isFile())
        return false;

    TID3v2Tag& tag = FState.ID3v2Tag1();
    tag.SetFileName(fileName);
    try {
        tag.Open();
    } catch (const std::exception& e) {
        // The tag is closed on failure too, so the shared tag is not left open.
        tag.Close();
        FState.Ui().ShowMessage(UiPort::MessageKind::Error,
                                QStringLiteral("The tags of \"%1\" could not be read:\r%2")
                                    .arg(fileName, QString::fromUtf8(e.what())));
        return false;
    }
    FFileCover = ReadFrontCover(tag);
    tag.Close();

    FRecord = row.Data;
    FRow = index;
    FFileName = fileName;
    FValues = PropertiesValuesOfRow(row);
    FGenreItems = SortedCheckedTexts(FState.Options().Genres);
    // Any pending cover change from an earlier opening is dropped.
    FCoverEdit = {};
    // Stays null when the file has no front cover or its bytes do not decode; CoverNote checks for
    // this.
    FCoverImage = FFileCover.Present ? DecodePicture(FFileCover.Data) : QImage();
    return true;
}

QString TPropertiesDialogState::CoverNote() const {
    // A note is given only when the file's cover is kept, exists, and did not decode. Example: a
    // 2048-byte cover with no MIME type gives "(no type given, 2048 bytes)".
    if (FCoverEdit.Change != TCoverEdit::TChange::Keep || !FFileCover.Present ||
        !FCoverImage.isNull())
        return {};
    const QString type =
        FFileCover.MIMEType.isEmpty() ? QStringLiteral("no type given") : FFileCover.MIMEType;
    return QStringLiteral("The front cover (%1, %2 bytes) cannot be shown. It is kept as it is.")
        .arg(type)
        .arg(FFileCover.Data.size());
}

void TPropertiesDialogState::AssignButtonClick() {
    const QFileInfo file(FFileName);
    const QString picture = GetPictureFileName(FFileName, FState.Log());
    // Proposes the folder's cover picture by its bare name. Example: folder /music/a and picture
    // cover.jpg give /music/a/cover.jpg.
    QString start = file.path();
    if (!picture.isEmpty())
        start += u'/' + QFileInfo(picture).fileName();
    const QStringList chosen = FState.Ui().PickOpenFiles(QStringLiteral("Open"), start,
                                                         {QStringLiteral("JPEG files (*.jpg)"),
                                                          QStringLiteral("PNG files (*.png)"),
                                                          QStringLiteral("All files (*)")});
    // Only the first chosen file is used; an empty list means the chooser was cancelled.
    if (!chosen.isEmpty())
        AssignPicture(chosen.first());
}

bool TPropertiesDialogState::AssignPicture(const QString& pictureFileName) {
    try {
        TPictureToEmbed picture = LoadPictureToEmbed(pictureFileName);
        // The edit and the image are replaced only after loading succeeded, so a failed load
        // leaves the cover area as it was.
        FCoverEdit = {TCoverEdit::TChange::Assign, picture.Data, picture.MIMEType};
        FCoverImage = picture.Image;
        return true;
    } catch (const std::exception& e) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Error, QString::fromUtf8(e.what()));
        return false;
    }
}

void TPropertiesDialogState::ClearButtonClick() {
    FCoverEdit = {TCoverEdit::TChange::Clear, {}, {}};
    FCoverImage = QImage();
}

TPropertiesDialogState::TConfirmed TPropertiesDialogState::Confirm() {
    const QString problem = PropertiesValuesProblem(FValues);
    if (!problem.isEmpty()) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Error, problem);
        return TConfirmed::StayOpen;
    }
    const TMainList& list = FState.MainList();
    // FRow is used only while it is still in range and still holds the record seen at Open;
    // otherwise nothing is written.
    const int index =
        FRow >= 0 && FRow < list.Count() && list.Row(FRow).Data == FRecord ? FRow : -1;
    if (index < 0)
        return TConfirmed::Failed;
    TRowEditRun run(FState, QStringLiteral("Properties"), std::span(&index, 1));
    // A refused run writes nothing.
    if (run.Refused())
        return TConfirmed::Failed;
    TFixRow row = run.Row(index);
    const TRowResult result = WriteProperties(row, run.Context(), FValues, FCoverEdit);
    if (result.Failed()) {
        FState.Ui().ShowMessage(
            UiPort::MessageKind::Error,
            QStringLiteral("\"%1\" could not be written:\r%2").arg(FFileName, result.Error));
        return TConfirmed::Failed;
    }
    // The cells change only after a successful write, and SetRow keeps the mismatch count in step.
    run.SetRow(index, row);
    // The values enter the computed name and the mismatch.
    FState.RefreshMP3ListItem(index);
    FState.UpdateStatusBar();
    return TConfirmed::Written;
}
