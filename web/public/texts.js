// Every text the page shows, in one place. Where the window says the same
// thing, these are the window's words (core/texts.h); the refusals' texts
// come from the server with each error.

import { kDisconnected } from './client.js';

// The window's own words.
export const kRedsToMove = 'Ходят Красные';
export const kGreensToMove = 'Ходят Зелёные';
export const kZoomIn = 'Больше';
export const kZoomOut = 'Меньше';
export const kLevelNames = ['Кретин', 'Чуть умнее', 'Сильный'];

// The window's network menu and its dialogs.
export const kWatch = 'Смотреть';
export const kResign = 'Сдаться';
export const kOfferEnd = 'Предложить закончить';
export const kDisconnect = 'Отключиться';

// Signing in.
export const kName = 'Имя';
export const kPassword = 'Пароль';
export const kLogIn = 'Войти';
export const kRegister = 'Зарегистрироваться';
export const kGuest = 'Играть гостем';
export const kSignInTitle = 'Вход на сервер';
export const kSignInHint = 'Имя: от 3 до 20 букв, цифр, _ или -; пароль: от 8 знаков.';

// The connection.
export const kConnecting = 'Подключаюсь к серверу…';
export const kConnected = 'На связи';
export const kConnectionLost = 'Связь с сервером потеряна, подключаюсь снова…';
export const kNotDelivered = 'Связь с сервером прервалась, запрос не дошёл';
export const kSignedInAs = 'Вы вошли как ';

// The lobby.
export const kLobby = 'Лобби';
export const kOpenSeeks = 'Открытые вызовы';
export const kNoSeeks = 'Открытых вызовов нет';
export const kPostSeek = 'Вызвать';
export const kPostSeekTitle = 'Бросить вызов';
export const kSeekSize = 'Поле';
export const kSeekColor = 'Цвет';
export const kColorAny = 'любой';
export const kColorRed = 'красные';
export const kColorGreen = 'зелёные';
export const kSeekBase = 'Время, минут';
export const kSeekIncrement = 'Добавка за ход, секунд';
export const kSeekRated = 'На рейтинг';
export const kSeekTo = 'Кому (пусто: любому)';
export const kAccept = 'Принять';
export const kCancel = 'Отменить';
export const kBots = 'Сыграть с компьютером';
export const kLiveGames = 'Идущие игры';
export const kNoLiveGames = 'Сейчас никто не играет';
export const kMyGames = 'Ваши игры';
export const kContinue = 'Продолжить';
export const kRatedYes = 'на рейтинг';
export const kRatedNo = 'без рейтинга';
export const kAddressedTo = 'для ';
export const kSeekPosted = 'Вызов отправлен, ждём соперника';
export const kBadSize = 'Поле: от 10 до 63';
export const kBadClock = 'Время: от 1 до 180 минут, добавка от 0 до 600 секунд';

// A game.
export const kScore = 'Счёт';
export const kMoves = 'Ходы';
export const kRedShort = 'К';
export const kGreenShort = 'З';
export const kAcceptEnd = 'Согласиться';
export const kDeclineEnd = 'Отказаться';
export const kOfferFrom = 'Соперник предлагает закончить игру при счёте ';
export const kOfferAgree = '. Согласны?';
export const kOfferSent = 'Предложение закончить отправлено';
export const kOfferDeclined = 'Предложение закончить отклонено';
export const kFit = 'По экрану';
export const kBackToLobby = 'В лобби';
export const kYourMove = 'Ваш ход';
export const kResignQuestion = 'Вы уверены, что хотите сдаться?';
export const kGameEnded = 'Игра окончена: ';
export const kWinsReds = 'выиграли Красные';
export const kWinsGreens = 'выиграли Зелёные';
export const kDraw = 'ничья';
export const kReasons = {
  full: ' (поле заполнено)',
  resign: ' (соперник сдался)',
  agreement: ' (по согласию)',
  time: ' (кончилось время)',
  abandon: ' (соперник ушёл)',
};
export const kRatingChange = 'Рейтинг: ';

// A player's games and the leaderboard.
export const kHistory = 'Сыгранные игры';
export const kHistoryOf = 'Игры игрока ';
export const kShow = 'Показать';
export const kNoGames = 'Сыгранных игр нет';
export const kLeaders = 'Лучшие игроки';
export const kNoPlayers = 'Игр на рейтинг ещё не было';
export const kRating = 'Рейтинг';
export const kGames = 'Игр';
export const kPlayer = 'Игрок';
export const kView = 'Посмотреть';
export const kUnknownError = 'Ошибка сервера, попробуйте ещё раз';

// What to say of a refused request: the server's own text, or that the
// request never reached it.
export function refusalText(error) {
  if (error && error.code === kDisconnected) return kNotDelivered;
  return (error && error.text) || kUnknownError;
}

export function turnText(side) {
  return side === 'red' ? kRedsToMove : kGreensToMove;
}

// The window's score: captured Red dots, then captured Green dots.
export function scoreText(capturedRed, capturedGreen) {
  return `${capturedRed}:${capturedGreen}`;
}

export function resultText(result) {
  if (result === 'red') return kWinsReds;
  if (result === 'green') return kWinsGreens;
  return kDraw;
}

export function colorName(color) {
  if (color === 'red') return kColorRed;
  if (color === 'green') return kColorGreen;
  return kColorAny;
}
