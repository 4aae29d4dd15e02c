// Every text the game shows, in one place. UTF-8, shown exactly as written.
#pragma once

#include <cstdio>
#include <string>

namespace kn::text {

// As inline constexpr, each text here is a single object shared by every source that includes the
// header. The literals live for the whole run, so a caller may keep the pointer without copying.
inline constexpr const char* kAppTitle = "Krannovelt";
inline constexpr const char* kRedsToMove = "Ходят Красные";
inline constexpr const char* kGreensToMove = "Ходят Зелёные";
inline constexpr const char* kRedToMoveSingular = "Ходит Красные";
inline constexpr const char* kEitherPlayer = "Ходит любой из игроков";
inline constexpr const char* kThinking = "Думаю...";
inline constexpr const char* kYourMove = "Ваш ход";
inline constexpr const char* kGameOver = "Игра оконченна, надеюсь Вам понравилось";
inline constexpr const char* kQuitQuestion = "Вы уверены что хотите выйти ?";
inline constexpr const char* kNewGameQuestion = "Вы уверены что хотите всё сначала";
inline constexpr const char* kLoadQuestion = "Вы Уверены что хотите стереть информацию о текущей игре";
inline constexpr const char* kBadFile = "Неправильный файл";
// A game named on the command line that is not there; its name follows.
inline constexpr const char* kNoSuchFile = "Нет такого файла ";
inline constexpr const char* kSizeCaption = "Кол-во столбцов";
// Ends in a blank after "up to" so that the upper limit can follow directly. The 10 is written out
// and has to agree with kMinField.
inline constexpr const char* kSizePrompt = "Введите число от 10 до ";
// The label shown to the user stands before the bar, the pattern that does the filtering after it.
// A new extension has to reach both halves and kFileExtension.
inline constexpr const char* kFileFilter = "Игра в точки (*.knv)|*.knv";
inline constexpr const char* kFileHeader = "Ombrelunaquestrix - Krannovelt ver.0.1";
// The version figures in kFileHeader, here and in kAboutName are separate literals: changing one
// leaves the other two as they were.
inline constexpr const char* kVersion = "1.0.0.25";
inline constexpr const char* kComment = "Свободно расспространяемая игра в Точки";

// Any value but 1 gives the Green text, 0 included, so the caller has to pass a real side.
inline std::string TurnText(int player) { return player == 1 ? kRedsToMove : kGreensToMove; }
// The figures are dots lost, Red's first: 3 captured Red dots and 5 captured Green ones give
// "3:5", which puts Red ahead. Swapping the arguments compiles without complaint and turns the
// score round.
inline std::string ScoreText(int capturedRed, int capturedGreen) {
    return std::to_string(capturedRed) + ":" + std::to_string(capturedGreen);
}

// The main window's menu ("&" marks the underlined access letter).
inline constexpr const char* kMenuFailes = "&Файл";
inline constexpr const char* kMenuSaveG = "Сохранить";
inline constexpr const char* kMenuLoadG = "Загрузить";
// This menu takes the access letter С, so kMenuSet, which begins with the same letter, marks its
// second one. The top-level captions need distinct letters for the keyboard to reach each
// directly.
inline constexpr const char* kMenuServis = "&Сервис";
inline constexpr const char* kMenuNewG = "Новая игра";
inline constexpr const char* kMenuProtKomp = "Против Компьютера";
inline constexpr const char* kMenuRedaktor = "Редактирование";
// What the switch changes stands in kLevels: level 3 searches threats 2 deep instead of 3, level 4
// thinks 250 ms instead of 1000, and level 2 stays the same.
inline constexpr const char* kMenuBistr = "Обеспечить наилучшее быстродействие";
inline constexpr const char* kMenuLevel = "Уровень Сложности";
// The level table takes its names from this caption and the next two, so rewording one also
// changes Level::name for every reader of that table.
inline constexpr const char* kMenuNa2 = "Кретин";
inline constexpr const char* kMenuNa3 = "Чуть умнее";
inline constexpr const char* kMenuNa4 = "Сильный";
inline constexpr const char* kMenuHody = "&Ходы";
inline constexpr const char* kMenuUndo = "Назад на один ход";
inline constexpr const char* kMenuRedo = "Вперёд на один ход";
inline constexpr const char* kMenuLastDot = "Последняя точка";
inline constexpr const char* kMenuPodskaz = "Подсказка";
inline constexpr const char* kMenuRazbor = "Разбор партии";
inline constexpr const char* kMenuPole = "&Поле";
inline constexpr const char* kMenuShagVv = "Больше ";  // the blank belongs to the caption
inline constexpr const char* kMenuShagVn = "Меньше";
inline constexpr const char* kMenuVopros = "&?";
inline constexpr const char* kMenuHelp = "Помощь";
inline constexpr const char* kMenuN1 = "О программе";

// The game review's window.
inline constexpr const char* kReviewTitle = "Разбор партии";
inline constexpr const char* kReviewRunning = "Идёт разбор партии...";
inline constexpr const char* kReviewCancel = "Прервать";
inline constexpr const char* kReviewCancelled = "Разбор прерван.";
inline constexpr const char* kReviewNoDots = "На поле нет ни одной точки: разбирать нечего.";
// Forms one sentence with a figure and kReviewThresholdUnit, whose leading blank keeps the number
// and the unit apart.
inline constexpr const char* kReviewThreshold = "Ошибка, если доля побед упала на";
inline constexpr const char* kReviewThresholdUnit = " пунктов";
inline constexpr const char* kReviewAxisDot = "Точка";
// One curve serves both sides because it is always Red's share: a fall is a loss for Red and a
// gain for Green.
inline constexpr const char* kReviewAxisShare = "Доля побед Красных, %";
inline constexpr const char* kReviewHowTo = "Щелчок по графику показывает партию на этой точке.";
// A figure with one decimal, written with a comma as Russian texts write it.
inline std::string DecimalText(double value) {
    // Far more room than a percentage needs. snprintf is given the array's size, so an enormous
    // value would be cut short and not written past the end.
    char text[32];
    // Rounds to one decimal and keeps it for whole numbers: 48.26 becomes 48.3 and 7 becomes 7.0.
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string out = text;
    // snprintf takes its decimal separator from the C locale. Where that is already a comma the
    // loop finds nothing to replace, and the result is the same.
    for (char& ch : out)
        if (ch == '.') ch = ',';
    return out;
}
// Side 1 is named Red, any other value Green. For side 1 with 3 mistakes and 1.27 points the
// result is "Красные: ошибок 3, в среднем потеряно 1,3 пункта за точку". The count stands after
// its noun, so the noun keeps one form whatever the number.
inline std::string ReviewSideSummary(int side, int mistakes, double pointsPerDot) {
    const std::string loss = DecimalText(pointsPerDot);
    // The conversion to std::string has to come first: the choice yields a plain character
    // pointer, and + cannot join that to a literal.
    return std::string(side == 1 ? "Красные" : "Зелёные") + ": ошибок " + std::to_string(mistakes) +
           ", в среднем потеряно " + loss + " пункта за точку";
}
// The share is Red's whichever side placed the dot, and it is expected in percent, not as a
// fraction: 48.26 shows as "48,3 %", while 0.4826 would show as "0,5 %".
inline std::string ReviewDotText(int dot, int side, int col, int row, double redPercent) {
    const std::string share = DecimalText(redPercent);
    // The brackets around the choice of side are needed because + binds tighter than ?:. Dot 12 of
    // Green at column 5, row 7 begins "Точка 12 (Зелёные, 5,7)".
    return "Точка " + std::to_string(dot) + " (" + (side == 1 ? "Красные" : "Зелёные") + ", " + std::to_string(col) +
           "," + std::to_string(row) + "): доля побед Красных " + share + " %";
}
// Column before row, the same order as in ReviewDotText, so that the better crossing can be
// compared with the one played.
inline std::string ReviewMistakeText(int col, int row) {
    return "Ошибка: лучше было " + std::to_string(col) + "," + std::to_string(row);
}

// File dialogs.
inline constexpr const char* kSaveDialogTitle = "Сохранить как";
inline constexpr const char* kOpenDialogTitle = "Открыть";

// The help file and its viewer.
inline constexpr const char* kHelpFileName = "IndexKrannovelt.hlp";
inline constexpr const char* kHelpTitle = "Krannovelt - Помощь";
// Spells out the help file's name once more instead of building it from kHelpFileName, so renaming
// that file means changing both.
inline constexpr const char* kHelpMissing = "Не найден файл справки IndexKrannovelt.hlp";

// Playing on a game server: the «Сеть» menu, its dialogs and the status bar.
inline constexpr const char* kMenuSet = "С&еть";
// The ellipsis marks a command that goes on to a dialog. The three captions that carry it have
// window titles further down; resigning, offering to end and disconnecting have none.
inline constexpr const char* kMenuConnect = "Подключиться…";
inline constexpr const char* kMenuSeeks = "Вызовы…";
inline constexpr const char* kMenuWatch = "Смотреть игру…";
inline constexpr const char* kMenuResign = "Сдаться";
inline constexpr const char* kMenuOfferEnd = "Предложить закончить";
inline constexpr const char* kMenuDisconnect = "Отключиться";
inline constexpr const char* kNetDisconnected = "Связь с сервером прервалась, запрос не дошёл";
// One of the three reasons below completes the sentence after the colon, which is why they begin
// in lower case.
inline constexpr const char* kNetMismatch = "Игра здесь разошлась с игрой на сервере: ";
inline constexpr const char* kNetMismatchTaken = "сюда точку не поставить";
inline constexpr const char* kNetMismatchScore = "другой счёт";
inline constexpr const char* kNetMismatchCaptures = "другие окружения";
inline constexpr const char* kNetBadMessage = "Непонятное сообщение сервера";
inline constexpr const char* kNetConnectTitle = "Подключение к серверу";
inline constexpr const char* kNetAddress = "Адрес сервера";
inline constexpr const char* kNetName = "Имя";
inline constexpr const char* kNetPassword = "Пароль";
inline constexpr const char* kNetAsLogin = "Войти";
inline constexpr const char* kNetAsRegister = "Зарегистрироваться";
inline constexpr const char* kNetAsGuest = "Гостем";
// Doubles as a hint by showing the expected form: scheme, host, port and path. The ws scheme is a
// plain WebSocket, wss the same over TLS.
inline constexpr const char* kNetBadAddress = "Адрес сервера: ws://адрес:порт/ws или wss://…";
inline constexpr const char* kNetSeeksTitle = "Вызовы";
inline constexpr const char* kNetOpenSeeks = "Открытые вызовы";
inline constexpr const char* kNetAccept = "Принять";
inline constexpr const char* kNetPost = "Вызвать";
inline constexpr const char* kNetSize = "Поле";
inline constexpr const char* kNetColor = "Цвет";
inline constexpr const char* kNetColorAny = "любой";
inline constexpr const char* kNetColorRed = "красные";
inline constexpr const char* kNetColorGreen = "зелёные";
inline constexpr const char* kNetBaseMinutes = "Время, минут";
inline constexpr const char* kNetIncrementSeconds = "Добавка за ход, секунд";
inline constexpr const char* kNetRated = "На рейтинг";
// The label itself states the rule that an empty field means a challenge to anyone, so the code
// reading the field has to treat empty as valid input.
inline constexpr const char* kNetTo = "Кому (пусто: любому)";
inline constexpr const char* kNetWatchTitle = "Смотреть игру";
inline constexpr const char* kNetWatch = "Смотреть";
inline constexpr const char* kNetClose = "Закрыть";
// Same words as kNetRated, but in lower case, to stand inside a line of the list and not as a
// label of its own.
inline constexpr const char* kNetRatedInList = "на рейтинг";
inline constexpr const char* kNetConnecting = "Подключаюсь к серверу…";
inline constexpr const char* kNetLost = "Связь с сервером потеряна, подключаюсь снова…";
// The blank at the end is for the player's name, which follows directly.
inline constexpr const char* kNetSignedInAs = "Вы вошли как ";
inline constexpr const char* kNetSignedOut = "Вы не вошли на сервер";
inline constexpr const char* kNetOfflineNow = "Отключено от сервера";
inline constexpr const char* kNetSeekPosted = "Вызов отправлен, ждём соперника";
inline constexpr const char* kNetReds = "Красные";
inline constexpr const char* kNetGreens = "Зелёные";
// The score goes between this text and kNetOfferAgree, which brings the full stop and the
// question: "… при счёте 3:5. Согласны?"
inline constexpr const char* kNetOfferQuestion = "Соперник предлагает закончить игру при счёте ";
inline constexpr const char* kNetOfferAgree = ". Согласны?";
inline constexpr const char* kNetOfferSent = "Предложение закончить отправлено";
inline constexpr const char* kNetOfferDeclined = "Предложение закончить отклонено";
inline constexpr const char* kNetResignQuestion = "Вы уверены, что хотите сдаться?";
// First of up to three pieces: this one, then the result, then the cause. Together they read, for
// example, "Игра окончена: выиграли Красные (кончилось время)".
inline constexpr const char* kNetGameOver = "Игра окончена: ";
inline constexpr const char* kNetWonReds = "выиграли Красные";
inline constexpr const char* kNetWonGreens = "выиграли Зелёные";
inline constexpr const char* kNetDraw = "ничья";
// Each cause carries its own leading blank and brackets, so it can be appended as it is, or left
// off without a stray space at the end.
inline constexpr const char* kNetByFull = " (поле заполнено)";
// Worded for the side that stayed in the game, as is kNetByAbandon; the other three causes read
// the same for both players.
inline constexpr const char* kNetByResign = " (соперник сдался)";
inline constexpr const char* kNetByAgreement = " (по согласию)";
inline constexpr const char* kNetByTime = " (кончилось время)";
inline constexpr const char* kNetByAbandon = " (соперник ушёл)";

// The About box.
inline constexpr const char* kAboutCaption = "О программе Krannovelt";
inline constexpr const char* kAboutName = "Krannovelt Version 0.25";
// A fixed text, not taken from __DATE__, so building the program again does not change it.
inline constexpr const char* kAboutBuildDate = "Дата последней компиляции 21.01.2005";
inline constexpr const char* kAboutLicence = "Лицензионное соглашение";
inline constexpr const char* kAboutSite = "Офицальный сайт Ombrelunaquestrix";
inline constexpr const char* kAboutMail = "Написать автору";
inline constexpr const char* kAboutRights = "© Ombrelunaquestrix, 2005. Все права защищены.";
// When nothing on the desktop opens a link: the address follows, to copy.
inline constexpr const char* kSiteNotOpened = "Не удалось открыть сайт, его адрес:";
// Ends at the colon without a blank, like kSiteNotOpened, so whoever adds the address also
// supplies the space or line break before it.
inline constexpr const char* kMailNotOpened = "Не удалось открыть почтовую программу, адрес автора:";
// The licence notice: the disclaimer, then the rights, the protection by
// law and the liability, one line each.
inline constexpr const char* kNoticeDisclaimer =
    "Программа распространяется свободно и бесплатно и предоставляется «как есть», без каких-либо "
    "гарантий, явных или подразумеваемых.";
inline constexpr const char* kNoticeRights =
    "Все права на программу Krannovelt принадлежат её автору, Ombrelunaquestrix.";
// Adjacent literals are joined with nothing between them, so the blank closing the first piece is
// what keeps the words on either side of the split apart. The same holds for the other split
// notices.
inline constexpr const char* kNoticeLaw =
    "Программа охраняется законом об авторском праве; её изменение, продажа или выдача за свою без "
    "согласия автора преследуются по закону.";
inline constexpr const char* kNoticeLiability =
    "Автор не несёт ответственности за любой прямой или косвенный ущерб, связанный с использованием "
    "программы или с невозможностью её использования.";

// Saved games: the extension and the messages of a failed save.
inline constexpr const char* kFileExtension = ".knv";
// The file's name follows the closing blank. The reasons below are in lower case and without a
// full stop, so that one can be set after the name as part of the same message.
inline constexpr const char* kSaveFailed = "Не удалось сохранить игру в файл ";
inline constexpr const char* kReasonNoAccess = "нет доступа к файлу или папке";
inline constexpr const char* kReasonNoFolder = "такой папки нет";
inline constexpr const char* kReasonIsFolder = "под этим именем уже есть папка";
inline constexpr const char* kReasonNoSpace = "на диске нет места";
inline constexpr const char* kReasonReadOnly = "диск доступен только для чтения";
inline constexpr const char* kReasonNameTooLong = "слишком длинное имя файла";
inline constexpr const char* kReasonIo = "ошибка записи";
// Kept apart from kReasonReadOnly because the remedy differs: here one file refuses writing, there
// the whole disk does.
inline constexpr const char* kReasonWriteProtected = "файл защищён от записи";
// Unlike kReasonNoFolder, the folder missing here is the one a link points to, so the path the
// user sees may look correct.
inline constexpr const char* kReasonLinkToNoFolder = "ссылка ведёт в папку, которой нет";
inline constexpr const char* kReasonFolderTakesNoFiles = "в этой папке нельзя создавать файлы";
inline constexpr const char* kReasonNotAFile = "под этим именем не файл, а устройство или канал";
// A user's quota can run out while the disk still has room, so kReasonNoSpace would mislead here.
inline constexpr const char* kReasonQuota = "превышена квота на диске";
// Concerns the largest single file the disk's format accepts, which can be exceeded with plenty of
// space left.
inline constexpr const char* kReasonTooLarge = "файл слишком велик для этого диска";
inline constexpr const char* kReasonLinkLoop = "ссылки ведут по кругу";
inline constexpr const char* kReasonTooManyOpen = "открыто слишком много файлов";
inline constexpr const char* kReasonBusy = "файл занят другой программой";
inline constexpr const char* kReasonBadName = "такое имя файла на этом диске недопустимо";
inline constexpr const char* kReasonNoMemory = "не хватает памяти";
inline constexpr const char* kReasonNetwork = "сетевой диск недоступен";

// SGF records: the two commands of the file menu, their dialogs, the names
// written for the sides and the messages of a refused export or import.
inline constexpr const char* kMenuExportSgf = "Экспорт в SGF";
inline constexpr const char* kMenuImportSgf = "Импорт из SGF";
// Built like kFileFilter, label and pattern parted by a bar; the pattern has to agree with
// kSgfExtension.
inline constexpr const char* kSgfFileFilter = "Запись игры SGF (*.sgf)|*.sgf";
inline constexpr const char* kSgfExtension = ".sgf";
inline constexpr const char* kSgfHuman = "Человек";
// The computer at a level, named by the level's menu caption.
inline std::string SgfComputer(const char* level) { return std::string("Компьютер (") + level + ")"; }
inline constexpr const char* kSgfReds = "Красные";
inline constexpr const char* kSgfGreens = "Зелёные";
inline constexpr const char* kSgfField = "Поле ";
// SGF writes a coordinate as one letter, a to z and then A to Z, which makes 26 + 26 = 52 values.
// Fields of 53 to 63 can be played here but have no such coordinates for their last columns and
// rows.
inline constexpr const char* kSgfFieldTooLarge = "нельзя записать в SGF: в этом формате поле не больше 52 × 52";
inline constexpr const char* kSgfExportFailed = "Не удалось записать игру в файл ";
inline constexpr const char* kSgfCannotRead = "Не удалось прочитать файл ";
inline constexpr const char* kSgfFileTooLarge = "Файл слишком велик для записи игры";
inline constexpr const char* kSgfNotARecord = "Файл не похож на запись SGF: она начинается с «(;»";
// Any of the five texts below can complete this one, each naming what the parser expected or met.
inline constexpr const char* kSgfSyntax = "Ошибка в записи SGF: ";
inline constexpr const char* kSgfExpectedNode = "ожидалась «;»";
inline constexpr const char* kSgfExpectedValue = "ожидалась «[»";
inline constexpr const char* kSgfUnclosedValue = "не закрыта «]»";
// The closing blank leaves room for the offending character.
inline constexpr const char* kSgfUnexpected = "лишний символ ";
inline constexpr const char* kSgfUnclosedTree = "запись оборвалась, не хватает «)»";
// GM is the SGF property that names the game, and 40 is its number for Dots. The sentence stops
// before what the record holds instead: the value found, or kSgfNoGame when the property is
// absent.
inline constexpr const char* kSgfNotDots = "Это запись не игры в Точки: нужно GM[40], а в записи ";
inline constexpr const char* kSgfNoGame = "нет GM";
inline constexpr const char* kSgfNoSize = "В записи не указан размер поля SZ";
// The size found goes between this text and kSgfSizeRule, as in "Размер поля не подходит: 9 (поле
// должно быть квадратным, от 10 до 63)".
inline constexpr const char* kSgfBadSize = "Размер поля не подходит: ";
// The limits repeat kMinField and kMaxField as plain text, so a change to either constant has to
// be made here too.
inline constexpr const char* kSgfSizeRule = " (поле должно быть квадратным, от 10 до 63)";
inline constexpr const char* kSgfBadCoordinate = "Неправильная координата ";
// The dot's coordinate comes next, then one of the three endings below, each opening with its own
// blank.
inline constexpr const char* kSgfDot = "Точка ";
// Also ends in a blank, unlike the two endings after it, because the field's size can follow.
inline constexpr const char* kSgfOffField = " вне поля ";
inline constexpr const char* kSgfOnDot = " ставится на занятое пересечение";
inline constexpr const char* kSgfInEnclosure = " ставится внутрь окружения";
// With kSgfLine, says where in the record an error lies; a number follows the blank.
inline constexpr const char* kSgfNode = "узел ";
inline constexpr const char* kSgfLine = "строка ";

// The game server's refusals (docs/PROTOCOL.md), one per error code.
inline constexpr const char* kServerBadRequest = "Неверный запрос";
inline constexpr const char* kServerTooLarge = "Слишком длинное сообщение";
inline constexpr const char* kServerRateLimited = "Слишком много запросов, подождите";
inline constexpr const char* kServerTooManyAttempts = "Слишком много попыток входа, попробуйте позже";
inline constexpr const char* kServerUnauthorized = "Сначала войдите";
// The limits in this text and the next are the server's and are only described here, so a change
// to its rules has to be carried over by hand.
inline constexpr const char* kServerBadName = "Имя: от 3 до 20 букв, цифр, _ или -";
inline constexpr const char* kServerBadPassword = "Пароль: от 8 до 200 знаков";
inline constexpr const char* kServerNameTaken = "Это имя уже занято";
// One answer for an unknown name and for a wrong password, so the text does not tell which of the
// two failed.
inline constexpr const char* kServerWrongPassword = "Неверное имя или пароль";
inline constexpr const char* kServerBadToken = "Сеанс истёк, войдите снова";
inline constexpr const char* kServerNotFound = "Нет такой игры";
inline constexpr const char* kServerSeekGone = "Этого вызова уже нет";
inline constexpr const char* kServerOwnSeek = "Это ваш собственный вызов";
inline constexpr const char* kServerNotForYou = "Этот вызов не вам";
inline constexpr const char* kServerRatedNeedsAccount = "Игра на рейтинг только для зарегистрированных";
inline constexpr const char* kServerNoSuchPlayer = "Нет такого игрока";
inline constexpr const char* kServerNotPlayer = "Вы не играете в этой игре";
inline constexpr const char* kServerGameOver = "Игра уже окончена";
inline constexpr const char* kServerNotYourTurn = "Сейчас не ваш ход";
inline constexpr const char* kServerOffField = "Точка вне поля";
inline constexpr const char* kServerOccupied = "Эта точка занята";
// Differs from kServerOccupied in that the crossing may be empty: it is refused because it lies
// inside an enclosure.
inline constexpr const char* kServerCaptured = "Эта точка внутри окружения";
// The request was based on a position the game has since left. Unlike kServerNotYourTurn, waiting
// does not help; the game has to be fetched again.
inline constexpr const char* kServerStale = "Игра ушла вперёд, обновите её";
inline constexpr const char* kServerNoOffer = "Предложения закончить нет";
// The fault lies with the server and not with the request, so the same request may simply be sent
// again.
inline constexpr const char* kServerInternal = "Ошибка сервера, попробуйте ещё раз";
// A guest's name: the word and a number.
inline constexpr const char* kServerGuestName = "Гость-";

}  // namespace kn::text
