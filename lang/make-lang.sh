#!/usr/bin/env bash
# Rebuilds the editor's own packs: RUS.lng (the default Russian texts) and
# ENU.lng (English). Each line of the table is PATH<TAB>RUSSIAN<TAB>ENGLISH.
#
# usage: lang/make-lang.sh [BUILD_DIR]   (default: build/default)
set -euo pipefail
cd "$(dirname "$0")"
LXPACK="${1:-../build/default}/tools/lxpack/lxpack"
[[ -x "$LXPACK" ]] || { echo "make-lang.sh: no $LXPACK (build the tools first)" >&2; exit 1; }
lxpack() { "$LXPACK" --sep . "$@"; }

rm -f RUS.lng ENU.lng
lxpack new RUS.lng --encoding UTF8 --lcid 1049
lxpack new ENU.lng --encoding UTF8 --lcid 1033
while IFS=$'\t' read -r path rus enu; do
    [[ -z "$path" ]] && continue
    lxpack set RUS.lng "$path" "$rus"
    lxpack set ENU.lng "$path" "$enu"
done <<'TABLE'
fMain.miFile.title	Файл	File
fMain.miSetWorkDir.title	Указать Рабочую Папку	Set Working Folder
fMain.miSetLocalWorkDir.text	Локальный Ресурс	Local Folder
fMain.miSetNetWorkDir.text	Сетевой Ресурс	Network Folder
fMain.miReopen.title	Недавно используемые пакеты	Recently Used Packs
fMain.miSaveAll.text	Сохранить пакет	Save Pack
fMain.miClosePack.text	Закрыть пакет	Close Pack
fMain.miRefresh.text	Обновить	Refresh
fMain.miExit.text	Выход	Exit
fMain.N7.text	Статистика...	Statistics...
fMain.miEdit.title	Правка	Edit
fMain.miGo.title	Перейти	Go
fMain.miView.title	Вид	View
fMain.miLanguage.title	Язык интерфеса	Interface Language
fMain.miNet.title	Сеть	Network
fMain.miDowloadFromServer.text	Загрузить данные с сервера	Download from Server
fMain.miUploadToServer.text	Выгрузить данные на сервер 	Upload to Server
fMain.miNetBar.text	Сеть	Network
fMain.miTollBars.title	Панели инструментов	Tool Bars
fMain.miStandartBar.text	Обычные кнопки	Standard Buttons
fMain.miStatusBar.text	Статус действия	Action Status
fMain.miBufBar.text	Состояние буфера обмена	Clipboard Contents
fMain.miAction.title	Действие	Action
fMain.miSetAsEditor.text	Установить себя в качестве редактора пакета	Make Me the Editor of the Pack
fMain.N8.title	Инструменты	Tools
fMain.miCNWizard.text	Мастер переименовывания шаблонов	Template Rename Wizard
fMain.miPreferences.title	Настройки	Settings
fMain.miDisableVarTextDeletion.text	Сделать недоступной ф-ию удаления текста переменной	Disable Deleting a Variable's Text
fMain.N5.title	Буфер обмена для имен переменных	Clipboard for Variable Names
fMain.miBufStd.text	Стандартный	Standard
fMain.miBufPHP.text	PHP совместимый	PHP Compatible
fMain.miBufHTML.text	HTML совместимый	HTML Compatible
fMain.miClipStd.text	Копировать при фокусировки	Copy on Focus
fMain.miclipAlways.text	Копировать всегда	Copy Always
fMain.miCNWizardAutoOpen.text	Автоматически открывать мастер переименовывания шаблонов	Open the Template Rename Wizard Automatically
fMain.miHelp.title	Помощь	Help
fMain.miAbout.text	О программе...	About...
fMain.miNewPack.text	Добавить язык...	Add Language...
fMain.miDeletePack.text	Удалить Язык...	Delete Language...
fMain.miFTPWorkDir.text	FTP Ресурс	FTP Folder
fMain.miOptions.text	Свойства...	Properties...
fMain.miAddView.text	Окно Добавления/Редактирования переменных	Add/Edit Variables Window
fMain.miFindView.text	Окно Поиска/Редактирования Переменных	Find/Edit Variables Window
fMain.miDeleteItem.text	Удалить переменную	Delete Variable
fMain.miRenameItem.text	Переименовать переменную	Rename Variable
fMain.miSynhronizePacks.text	Синхронизировать языки...	Synchronise Languages...
fMain.tbtnNewPack.text	Добавить язык...	Add Language...
fMain.tbtnNewPack.toolTip	Добавить новый язык...	Add a new language...
fMain.tblDeletePack.text	Удалить Язык...	Delete Language...
fMain.tblDeletePack.toolTip	Удалить язык...	Delete a language...
fMain.tbtnSaveAll.text	Сохранить пакет	Save Pack
fMain.tbtnRenameVar.text	Переименовать переменную	Rename Variable
fMain.tbtnRenameVar.toolTip	Переименовать переменную	Rename the variable
fMain.tbtnDeleteVar.text	Удалить переменную	Delete Variable
fMain.tbtnDeleteVar.toolTip	Удалить переменную	Delete the variable
fMain.tbtnRefresh.text	Обновить	Refresh
fMain.tbtnSynhronize.text	Синхронизировать языки...	Synchronise Languages...
fMain.tbtnSynhronize.toolTip	Синхронизировать яыки...	Synchronise languages...
fMain.tbtnViewEdit.text	Окно Добавления/Редактирования переменных	Add/Edit Variables Window
fMain.tbtnViewEdit.toolTip	Добавление/Редактирование переменных	Adding/editing variables
fMain.tbtnViewFind.text	Окно Поиска/Редактирования Переменных	Find/Edit Variables Window
fMain.tbtnViewFind.toolTip	Поиск/Редактирование переменных	Finding/editing variables
fMain.tbtnDowloadFromServer.text	Загрузить данные с сервера	Download from Server
fMain.tbtnUploadToServer.text	Выгрузить данные на сервер 	Upload to Server
fMain.lblSearchType.text	Искать:	Look for:
fMain.cbxSearchType.Items.0.text	Все элементы	All items
fMain.cbxSearchType.Items.1.text	Элементы которые требуют редактирования	Items that need editing
fMain.cbxSearchType.Items.2.text	Переменные не имеющие аналогов на всех языках	Variables missing in some language
fMain.cbxSearchType.Items.3.text	Переменные, не согласующиеся с образцом	Variables inconsistent with the model
fMain.lblSearchScope.text	В языках:	In languages:
fMain.cbxSearchScope.Items.0.text	Отмеченные языки	Ticked languages
fMain.cbxSearchScope.Items.1.text	Все языки	All languages
fMain.cbxSearchInVariables.text	Искать в имени переменной:	Look in the variable name:
fMain.cbxSearchInText.text	Искать текст:	Look for the text:
fMain.btnAction.text	Поиск	Search
fMain.tbtnSaveAll.toolTip	Сохранить все изменения локально	Save all changes locally
fMain.tbtnRefresh.toolTip	Обновить	Refresh
fMain.tbtnDowloadFromServer.toolTip	Загрузить данные с сервера	Download from Server
fMain.tbtnUploadToServer.toolTip	Выгрузить данные на сервер	Upload to Server
fMain.lblBufHint.text	Содержимое буффера:	Clipboard:
fMain.lblActionStatus.text	Действие:	Action:
fMain.btnAdd.text	Добавить	Add
fAbout.btnClose.text	Закрыть	Close
fGetSelection.btnOk.text	Ок	Ok
fGetSelection.Button1.text	Отмена	Cancel
fFTPAccount.windowTitle	Настройка FTP соединения	FTP Connection Settings
fFTPAccount.lblHost.text	Имя Сервера:	Server Name:
fFTPAccount.lblUser.text	Имя Пользователя:	User Name:
fFTPAccount.lblPassword.text	Пароль:	Password:
fFTPAccount.lblFolder.text	Папка:	Folder:
fFTPAccount.lblPort.text	Порт:	Port:
fFTPAccount.btnTest.text	Проверка соединения	Test the Connection
fFTPAccount.btnOk.text	Ок	OK
fFTPAccount.btnCancel.text	Отмена	Cancel
fStartUp.lblHeader.text	Диалог выбора проекта по умолчанию	Choosing the project to start with
fStartUp.lblPrompt.text	Выберите один из предложеных вариантов:	Choose one of these:
fStartUp.rbtnDefault.text	Загрузить проект по умолчанию	Load the default project
fStartUp.rbtnOther.text	Загрузить другой проект	Load another project
fStartUp.rbtnEmpty.text	Начать с пустого проекта	Start with an empty project
fOptions.lblModelPack.text	Язык-образец для проверки переводов:	Model language for checking translations:
fOptions.gbxEditors.title	Редакторы языков	Language editors
fOptions.lblPinnedModel.text	Закреплённый язык-образец:	Pinned model language:
fOptions.chkCompactEditors.text	Одна строка у каждого языка, кроме редактируемого	One line for every language but the one being edited
fOptions.lblEditorLines.text	Строк текста в редакторе (0: обычно):	Lines of text in an editor (0: usual):
fLangPackOptions.lblNameExists.text	Пакет с таким именем уже существует.	A pack with this name exists already.
fLangPackOptions.lblNameInvalid.text	Имя пакета не может содержать символы \ / : * ? " < > |.	A pack name cannot hold the characters \ / : * ? " < > |.
fLangPackOptions.chkUseISO3.text	Использовать ISO3 базового языка	Use the ISO3 name of the base language
fCNWizard.lblInfo1.text	   Используйте этот мастер для изменения име переменных хранящихся 	   Use this wizard to change the names of variables kept 
fCNWizard.lblInfo2.text	непосредственно в файлах.	directly in the files.
fCNWizard.lblWorkFolder.text	Папка с фалами:	Folder with the files:
fCNWizard.lblFilesMasks.text	Расширения файлов	File extensions
fCNWizard.CheckBox1.text	Не использовать корневой предлог (LANG_)	Do not use the root prefix (LANG_)
fCNWizard.btnScan.text	Сканировать	Scan
fCNWizard.btnCancel.text	Отмена	Cancel
fMain.miSyncMarks.text	Помечать скопированное синхронизацией для проверки	Mark What Synchronisation Copies for Review
fMain.miNameCase.title	Регистр букв в именах переменных	Letter Case of Variable Names
fMain.miNameCaseFolder.text	Как в рабочей папке	As in the Working Folder
fMain.miNameCaseKeep.text	Как набрано	As Typed
fMain.miNameCaseUpper.text	Заглавные буквы	Capitals
fMain.miNextMissing.text	Следующая отсутствующая в языке	Next Missing in the Language
fMain.miPrevMissing.text	Предыдущая отсутствующая в языке	Previous Missing in the Language
fMain.miNextMarked.text	Следующая помеченная в языке	Next Marked in the Language
fMain.miPrevMarked.text	Предыдущая помеченная в языке	Previous Marked in the Language
fMain.miNextMissingAny.text	Следующая отсутствующая в любом языке	Next Missing in Any Language
fMain.miPrevMissingAny.text	Предыдущая отсутствующая в любом языке	Previous Missing in Any Language
fMain.miNextMarkedAny.text	Следующая помеченная в любом языке	Next Marked in Any Language
fMain.miPrevMarkedAny.text	Предыдущая помеченная в любом языке	Previous Marked in Any Language
fMain.miFormView.text	Форма в просмотре	Form in View
fMain.dckFormView.windowTitle	Форма	Form
TABLE
# Texts built in code: English only (the Russian ones are the program's own).
# Each line: CONSTANT<TAB>ENGLISH; the identifier comes from GlotrixEd.lxids.
while IFS=$'\t' read -r name enu; do
    [[ -z "$name" ]] && continue
    id=$(awk -v n="$name" '$3 == n { print $1; exit }' ../editor/GlotrixEd.lxids)
    [[ -n "$id" ]] || { echo "make-lang.sh: $name is not in GlotrixEd.lxids" >&2; exit 1; }
    # \r\n in the table stands for a line break of the text.
    lxpack set ENU.lng "resourcestring.$id" "$(printf '%b' "$enu")"
done <<'TABLE'
sConnectionTestOk	The connection test succeeded.
sConnectionTestFailed	The connection test failed!
sDownloadFailed	Could not download the file [%s] from the server
sUploadFailed	Could not upload the file [%s] to the server
sCheckAccess	Checking access to the pack
sEnterUserName	Enter the name you will be known by:
sPackLocked	   This language pack is being edited by "%s" right now.\r\n   Wait until that user has finished and press <Retry>, or restart the program.\r\n   To work with another pack, press <Cancel>.\r\n   To open it all the same, press <Ignore>.
sRegisterEntry	Registering on the server
sRegisterExit	Registering the exit on the server
sUploadWithoutAccess	You opened this pack while another user was editing it! Do you really want to write the data to the server?
sUserRegistration	User registration
sCheckAvailability	Checking whether the pack is available
sDeleteLangQ	Do you really want to delete the language [%s] kept in the file [%s]
sFileNameHeader	File Name
sLanguageHeader	Language
sNotAvailable	The resource [%s] is not available!
sPackExists	The language [%s] is already in the pack
sRefreshFiles	Updating the files
sPackListCaption	Languages:
sChooseFolder	Choose the working folder:
sMainCaption	Language pack editor
sMainCaptionFolder	Language pack editor - [%s]
sSaveChangesQ	Save the changes to the current project?
sCannotCopy	The program cannot copy the files to the folder [%s]!
sDownloadAction	Downloading the files from the server
sRecoverOtherQ	The last session with the folder [%s] ended without writing these changes back to it: %s.\r\nYes: open the folder [%s] with these changes instead of the folder [%s].\r\nNo: give them up (they are lost) and open the requested folder.\r\nCancel: open nothing; the changes stay until next time.
sRecoverQ	The last session with the folder [%s] ended without writing these changes back to it: %s.\r\nYes: open these changes and go on working with them.\r\nNo: give them up (they are lost) and download the folder again.\r\nCancel: open nothing; the changes stay until next time.
sAlreadyRunning	The editor is already running with the program folder [%s] (process %s), but it did not take the request: %s
sCannotLockProgramFolder	The program folder [%s] cannot be taken by this editor: %s
sUnstorableQ	The language pack [%s] in the encoding %s cannot store the characters: %s (variables: %s).\r\nYes: convert the pack to UTF8 and save.\r\nNo: save as it is; these characters are lost.\r\nCancel: do not save.
sEditorUnstorable	The encoding %s will not store: %s
sEditorInconsistent	Inconsistent with %s: %s
sWithoutLock	%s (opened without the lock: changes may overwrite someone else's)
sSearchFound	Found: %s
sSearchDone	Found: %s (all variables looked at: %s)
sSearchStopped	Search stopped: %s found, %s of %s looked at
sRegistryError	Error creating system registry entry
sDiscardQ	Changes that the folder [%s] does not have will be lost: %s. Go on?
sUnsentPacksQ	Saved changes have not been written back to the folder [%s] yet: %s.\r\nYes: write them now; No: close and lose them; Cancel: do not close.
sUploadAction	Uploading the files to the server
sAction	Action:
sBytes	bytes
sSearchStart	Search
sSearchStop	Stop
sStatistics	%d variables to edit in all
sEditorMarkHint	Mark the element as needing translation later...
sEditorNeedsEditing	The value of this variable needs editing in other packs
sEditorDocumentHint	Edit the text in a document editor
sMemoSelectEditor	Choose OLE editor...
sRichTextDocumentName	GlotrixEd formatted document
sWordDocumentName	GlotrixEd word processor document
sOleOpenInProgram	The text is open in the program “%s”. Close the program to take the text back.
sOleCannotStart	The program %s could not be started: %s
sOleProgramFailed	The program %s ended with an error (%s). The text was not changed.
sOleCannotRead	The file %s could not be read: %s. The text was not changed.
sOleCannotWrite	The file %s could not be written: %s
sOleExitCode	exit code %s
sOleNotUtf8	the file is not in UTF-8
sOleTooLarge	the file is too large
sOleUnknownClass	The document editor %s was not found.
sInsertObjectCaption	Insert Object
sInsertObjectNew	Create New
sInsertObjectFromFile	Create from File
sInsertObjectType	Object Type:
sDocBold	Bold
sDocItalic	Italic
sDocUnderline	Underline
sDocBoldShort	B
sDocItalicShort	I
sDocUnderlineShort	U
sDocFind	Find...
sDocReplace	Replace...
sDocFindLabel	Find:
sDocReplaceLabel	Replace with:
sDocFindNext	Find Next
sDocReplaceOne	Replace
sDocReplaceAll	Replace All
sDocNoSuggestions	No suggestions
sDocNoDictionary	No dictionary for spell checking
sDocSpelling	Spelling: %s
sMemoDeleteTextQ	Do you really want to delete the text of the variable [%s] from the language pack [%s]
sMemoTextWouldBeLost	The variable [%s] of the language pack [%s] holds text. Adding the variable [%s] would make it a folder, and that text would be lost.
sNameNoteAdd	Attention! To add a variable with this name, press <Add>
sNameNoteCannotAdd	Attention! This variable cannot be added in this mode
sNameNoteEmptyPart	Attention! A name with an empty part in its path cannot be added
sNameStatus	Status:
sNameStatusEdit	Editing a variable
sNameStatusNew	New variable
sAddPackCaption	Add new language pack
sEditPackCaption	Edit language pack options
sOptionsCaption	Settings
sBytesUnit	B
sModelFirstTicked	the first ticked language
sCannotSaveSetting	The setting could not be written to the file [%s]
sChooseHostApp	Host application
sCNWizardCaption	Variable name change wizard
sOldNameHeader	Old name
sNewNameHeader	New name
sChooseTemplateFolder	Choose the folder with the files:
sScanFinished	Scanning finished.
sScanStopped	Scanning stopped: the file [%s] could not be changed. The files after it were not looked at.
sBadItemName	Bad item name.
sCannotWriteFlags	   The mark could not be written to the file [%s].
sChooseFolderCaption	Choose a folder
sChooseFolderPrompt	   The variable [%s] contained text. Because an item was added, this variable became a folder and can no longer hold that text.\r\n   Enter the name of the variable to move the text to and press <Ok>.
sDeleteVar	Delete Variable
sDeleteVarQ	   Do you really want to delete the variable [%s]?
sFolderTargetRefused	   The name [%s] cannot be used: it is not a valid name, or it names a folder, this same variable or a variable that already holds text. Enter another name.
sMoveIntoText	   The variable [%s] holds text and cannot become a folder. The move was cancelled.
sMoveNameClash	   The folder [%s] already holds an item named [%s]. The move was cancelled.
sMoveQ	The move function was activated. Do you really want to move the variable %s to %s
sRenameVar	Rename Variable
sShowAll	Show all
sSyncCaption	Choose the language for synchronisation
sSyncPrompt	   Choose the model language from the drop-down list and tick the languages that receive the data
sDeletePackCaption	Deleting a language
sDeletePackPrompt	Choose the language you want to delete:
sReviewCaption	Choose languages
sReviewPrompt	   Choose the languages in which this variable needs editing [%s]
sEncodingLossQ	The encoding %s cannot store %s of the %s texts of the language pack [%s] (variables: %s). Saving would garble these texts.\r\nChange the encoding all the same?
sPacksFilter	Find a language
sPacksAll	All
sPacksAllHint	Tick every language shown
sPacksNone	None
sPacksNoneHint	Untick every language shown
sPacksOnly	Only these
sPacksOnlyHint	Tick only the remembered languages: %s
sPacksRemember	Remember the ticked languages as "Only these"
sPinModel	Pin as the model language
sUnpinModel	Unpin the model language
sPinnedModel	%s (model language)
sGoLanguage	Language...
sGoLanguageCaption	Go to a language
sNameColumn	Variable
sUndoAddVar	Add variable %s
sUndoDeleteVar	Delete variable %s
sUndoMoveVar	Move %s to %s
sUndoRenameVar	Rename %s to %s
sUndoSync	Synchronise languages
sCaptionUnsaved	unsaved: %s
sCaptionUnsent	not written back: %s
sPackCounts	%s/%s
sPackToReview	%s, %s to review
sPackCountsHint	%s: %s of %s variables, %s missing, %s marked for review
sPackUnsavedHint	has unsaved changes (*)
sPackUnsentHint	saved but not written back to the working folder (↑)
sUndoReview	Mark %s for review
sJournalFailed	The journal of unsaved work [%s] cannot be written: after a crash, the changes made from now on cannot be recovered. Save the pack so as not to lose them.
sRedoMenu	Redo
sRedoMenuNamed	Redo: %s
sUndoAddPack	Add language %s
sUndoDeletePack	Delete language %s
sUndoMenu	Undo
sUndoMenuNamed	Undo: %s
sUndoTyping	Typing [%s] %s
sUndoTick	Add to language %s: %s
sUndoUntick	Remove from language %s: %s
sSyncSummary	Synchronisation: variables copied: %s; marked for review: %s.
sFilterHint	Filter: part of a name or text
sNoMoreMissing	No more variables missing in the language %s
sNoMoreMarked	No more variables marked for review in the language %s
sNoMoreMissingAny	No more variables missing in at least one ticked language
sNoMoreMarkedAny	No more variables marked for review in at least one ticked language
sResultsMenu	Results
sResultsSelectAll	Select All
sResultsMark	Mark...
sResultsDelete	Delete...
sResultsMarkCaption	Mark for Review
sResultsMarkPrompt	   Choose the languages in which the selected variables (%s) need review
sResultsDeleteQ	   Delete the selected variables (%s) in every language, ticked or not?
sResultsCannotMark	   Could not write the marks into the file [%s].
sFormNoForms	No Designer forms (.ui) in the folder %s
sFormNoFolder	No folder of forms
sFormNone	The variable belongs to no form
sFormBroken	The form %s does not load
sFormFolderButton	Forms Folder...
sFormFolderCaption	The folder of the program's forms (.ui)
sFormFitWidth	The text does not fit: it needs %s px more width
sFormFitHeight	The text does not fit: it needs %s px more height
sFormFitToolBar	The action does not fit in the tool bar: it is only in the bar's menu
sMarksNotWritten	The review marks cannot be written into the file [%s]: the step was neither undone nor redone, nothing changed.
TABLE
lxpack check RUS.lng ENU.lng
