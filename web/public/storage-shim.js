// Repairs browser storage that cannot be used before any module reads it at its top level.
(function () {
  var PROBE = '__quoval_проба__';

  function probe(storage) {
    if (!storage) return 'нет объекта';
    try {
      storage.setItem(PROBE, '1');
    } catch (error) {
      return 'не пишет';
    }
    try {
      storage.removeItem(PROBE);
    } catch (error) {
      console.warn('[хранилище] проба осталась:', error);
    }
    return 'целое';
  }

  function swallowingProxy(storage) {
    return new Proxy(storage, {
      get: function (target, name) {
        if (name === 'setItem') {
          return function (key, value) {
            try {
              target.setItem(String(key), String(value));
            } catch (error) {
              // Storage is full: the write is lost, the page goes on.
            }
          };
        }
        var value = target[name];
        return typeof value === 'function' ? value.bind(target) : value;
      },
      set: function (target, name, value) {
        try {
          target[name] = value;
        } catch (error) {
          // Same as setItem.
        }
        return true;
      }
    });
  }

  function memoryStorage() {
    var store = {};
    function hide(name, value) {
      Object.defineProperty(store, name, { value: value, enumerable: false, configurable: true, writable: true });
    }
    hide('getItem', function (key) {
      key = String(key);
      return Object.prototype.hasOwnProperty.call(store, key) ? store[key] : null;
    });
    hide('setItem', function (key, value) { store[String(key)] = String(value); });
    hide('removeItem', function (key) { delete store[String(key)]; });
    hide('clear', function () { Object.keys(store).forEach(function (key) { delete store[key]; }); });
    hide('key', function (index) { var keys = Object.keys(store); return index >= 0 && index < keys.length ? keys[index] : null; });
    Object.defineProperty(store, 'length', { get: function () { return Object.keys(store).length; }, enumerable: false, configurable: true });
    return store;
  }

  function repair(name) {
    var storage;
    try {
      storage = window[name];
    } catch (error) {
      storage = null;
    }
    var health = probe(storage);
    if (health === 'целое') return { state: 'целое', replaced: false };
    var replacement;
    var state;
    if (health === 'не пишет' && storage) {
      try {
        replacement = swallowingProxy(storage);
      } catch (error) {
        return { state: 'не сохраняется', replaced: false };
      }
      state = 'не сохраняется';
    } else {
      replacement = memoryStorage();
      state = 'до закрытия вкладки';
    }
    try {
      Object.defineProperty(window, name, { value: replacement, writable: false, configurable: true });
      return { state: state, replaced: true };
    } catch (error) {
      return { state: 'не сохраняется', replaced: false };
    }
  }

  function подставитьХранилищеЕслиНет() {
    var local = repair('localStorage');
    var session = repair('sessionStorage');
    var states = [local.state, session.state];
    var combined = states.indexOf('не сохраняется') >= 0 ? 'не сохраняется'
      : states.indexOf('до закрытия вкладки') >= 0 ? 'до закрытия вкладки' : 'целое';
    window.quovalStorageState = combined;
    window.quovalLocalStorageState = local.state;
    return local.replaced || session.replaced;
  }

  window.подставитьХранилищеЕслиНет = подставитьХранилищеЕслиНет;
  подставитьХранилищеЕслиНет();
})();
