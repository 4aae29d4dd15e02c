// Every text the game shows, in one place. UTF-8, shown exactly as written.
#pragma once

#include <string>

namespace kn::text {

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
inline constexpr const char* kSizeCaption = "Кол-во столбцов";
inline constexpr const char* kSizePrompt = "Введите число от 10 до ";
inline constexpr const char* kFileFilter = "Игра в точки (*.knv)|*.knv";
inline constexpr const char* kFileHeader = "Ombrelunaquestrix - Krannovelt ver.0.1";
inline constexpr const char* kVersion = "1.0.0.25";
inline constexpr const char* kComment = "Свободно расспространяемая игра в Точки";

inline std::string TurnText(int player) { return player == 1 ? kRedsToMove : kGreensToMove; }
inline std::string ScoreText(int capturedRed, int capturedGreen) {
    return std::to_string(capturedRed) + ":" + std::to_string(capturedGreen);
}

}  // namespace kn::text
