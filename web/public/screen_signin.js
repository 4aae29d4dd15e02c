// Signing in: a name and password to log in or register, or a guest's
// name from the server.

import * as T from './texts.js';
import { el } from './dom.js';

// `signIn(kind, fields)` is the page's: kind is "login", "register" or
// "guest"; it resolves when signed in and rejects with the server's error.
export function signInScreen(signIn) {
  const name = el('input', { id: 'signin-name', name: 'name', autocomplete: 'username', maxlength: 20 });
  const password = el('input', {
    id: 'signin-password',
    name: 'password',
    type: 'password',
    autocomplete: 'current-password',
    maxlength: 200,
  });
  const message = el('p', { class: 'message refused', id: 'signin-message' });

  const run = (kind, fields) => {
    message.textContent = '';
    signIn(kind, fields).catch((error) => {
      message.textContent = T.refusalText(error);
    });
  };
  const withPassword = (kind) => (e) => {
    e.preventDefault();
    run(kind, { name: name.value.trim(), password: password.value });
  };

  return el(
    'section',
    { id: 'signin' },
    el('h2', {}, T.kSignInTitle),
    el(
      'form',
      { class: 'row', onsubmit: withPassword('login') },
      el('label', {}, T.kName, name),
      el('label', {}, T.kPassword, password),
      el('button', { type: 'submit', id: 'login' }, T.kLogIn),
      el('button', { type: 'button', id: 'register', onclick: withPassword('register') }, T.kRegister),
    ),
    el('p', { class: 'hint' }, T.kSignInHint),
    el('p', {}, el('button', { type: 'button', id: 'guest', onclick: () => run('guest', {}) }, T.kGuest)),
    message,
  );
}
