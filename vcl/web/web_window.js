// The web backend's side in the browser (an Emscripten JS library): the window's elements, the
// presentation of its pixels, the yields to the browser, the input queue and the stop box.
//
// The page gives the window a host element, Module.windowHost(), and the backend builds the window
// inside it as soon as this script runs (or the document is parsed): #form, the window, holding
// .title-bar with #caption (its text) and .client-area with the canvas #client and the buttons,
// in order; and, when first needed, the stop box, the <dialog> #stop-box with #stop-caption,
// #stop-message and #stop-ok. An element of that shape the host holds already (the page's own
// first paint of the window) is taken as it is; what it lacks is made. Every listener is bound
// once, on the host and its parts, so input made before the program runs is queued from then on.
// Input the page kept before this script ran comes from Module.takeEarlyInput, when it defines
// it. The page hears of the program's state through Module's onWindowReady, onWindowBusy,
// onWindowIdle and onStopBox, when it defines them, and reads the input waiting through
// Module.quenlaQueuedClicks().
mergeInto(LibraryManager.library, {
  $QuenlaWindow__postset: 'QuenlaWindow.attach();',
  $QuenlaWindow: {
    host: null,
    form: null,
    caption: null,
    clientArea: null,
    canvas: null,
    box: null,         // the stop box's parts, made when it first comes up
    wakeOnBox: null,
    queue: [],        // button indexes clicked while the program was busy, in order
    wakeOnClick: null,
    wakeOnYield: null,
    waitingSince: null,  // when the yield waiting for a refresh asked for it, or null
    frameAsked: false,   // a requestAnimationFrame callback is pending
    frameWaitMs: 0,      // time yields spent waiting for a refresh's callback, since the click
    channel: null,
    imageData: null,     // the client pixels in the module's memory, as the canvas takes them
    stopBoxUp: false,
    ready: false,
    // The child of `parent` that `selector` finds, or a new one made by `make`, appended.
    part: function(parent, selector, make) {
      var found = parent.querySelector(':scope > ' + selector);
      if (found) return found;
      found = make();
      parent.appendChild(found);
      return found;
    },
    made: function(tag, id, className) {
      var element = document.createElement(tag);
      if (id) element.id = id;
      if (className) element.className = className;
      return element;
    },
    attach: function() {
      if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', QuenlaWindow.attach, {once: true});
        return;
      }
      var host = typeof Module['windowHost'] === 'function' ? Module['windowHost']() : null;
      if (!host) throw new Error('the page gives the window no host (Module.windowHost())');
      var made = QuenlaWindow.made;
      var form = QuenlaWindow.part(host, '#form', function() { return made('div', 'form', 'window'); });
      var bar = QuenlaWindow.part(form, '.title-bar', function() {
        return made('div', '', 'title-bar');
      });
      QuenlaWindow.caption = QuenlaWindow.part(bar, '#caption', function() {
        return made('span', 'caption', '');
      });
      // The window is a region of the page, named by its caption.
      form.setAttribute('role', 'region');
      form.setAttribute('aria-labelledby', 'caption');
      var area = QuenlaWindow.part(form, '.client-area', function() {
        return made('div', '', 'client-area');
      });
      QuenlaWindow.canvas = QuenlaWindow.part(area, 'canvas', function() {
        return made('canvas', 'client', '');
      });
      QuenlaWindow.host = host;
      QuenlaWindow.form = form;
      QuenlaWindow.clientArea = area;
      QuenlaWindow.bindWindow();
      Module['quenlaQueuedClicks'] = function() { return QuenlaWindow.queue.length; };
      if (typeof Module['takeEarlyInput'] === 'function')
        QuenlaWindow.playEarlyInput(Module['takeEarlyInput']());
    },
    // As the desktop button has it: Enter clicks only without modifiers, Space (on its release)
    // without Alt or the logo key; Escape does nothing. True for a key press the button refuses.
    refusesKey: function(event) {
      var withAlt = event.altKey || event.metaKey;
      var modified = withAlt || event.shiftKey || event.ctrlKey;
      return (event.key === 'Enter' && modified) || (event.key === ' ' && withAlt) ||
          event.key === 'Escape';
    },
    // Input the page kept before this script ran ({index, keydown} and {index, click, byKey}, in
    // order), played as the window's listeners take it: the click the browser made of a key
    // press the button refuses is no click.
    playEarlyInput: function(input) {
      var refused = false;
      input.forEach(function(item) {
        if (item.keydown) {
          refused = QuenlaWindow.refusesKey(item.keydown);
          return;
        }
        if (!(item.byKey && refused)) QuenlaWindow.click(item.index);
        refused = false;
      });
    },
    buttons: function() {
      return QuenlaWindow.clientArea.querySelectorAll(':scope > button');
    },
    // The index of the window's button an event came to, or -1.
    buttonIndex: function(event) {
      var button = event.target.closest && event.target.closest('button');
      return Array.prototype.indexOf.call(QuenlaWindow.buttons(), button);
    },
    focusButton: function() {
      var first = QuenlaWindow.buttons()[0];
      if (first) first.focus({preventScroll: true});
    },
    bindWindow: function() {
      var area = QuenlaWindow.clientArea;
      area.addEventListener('click', function(event) {
        var index = QuenlaWindow.buttonIndex(event);
        if (index >= 0) QuenlaWindow.click(index);
      });
      area.addEventListener('keydown', function(event) {
        if (QuenlaWindow.buttonIndex(event) >= 0 && QuenlaWindow.refusesKey(event))
          event.preventDefault();
      });
      // A press on the window outside its buttons gives the first one the focus.
      QuenlaWindow.form.addEventListener('mousedown', function(event) {
        if (event.target === QuenlaWindow.canvas || event.target === QuenlaWindow.caption) {
          event.preventDefault();
          QuenlaWindow.focusButton();
        }
      });
      document.addEventListener('visibilitychange', function() {
        // A hidden tab has no display refresh: a yield waiting for one resumes at once.
        if (document.hidden) QuenlaWindow.endFrameWait(performance.now());
      });
      // The window's button takes the focus whenever the page does.
      window.addEventListener('focus', function() {
        var active = document.activeElement;
        if (!active || active === document.body) QuenlaWindow.focusButton();
      });
    },
    notify: function(name, detail) {
      if (typeof Module[name] === 'function') Module[name](detail);
    },
    // A task of its own, without the clamping of nested timeouts.
    resumeInTask: function(time) {
      if (!QuenlaWindow.channel) {
        QuenlaWindow.channel = new MessageChannel();
        QuenlaWindow.channel.port1.onmessage = function(event) {
          var wake = QuenlaWindow.wakeOnYield;
          QuenlaWindow.wakeOnYield = null;
          if (!wake) return;
          // The next refresh's callback is asked for as the run resumes: by the next yield the
          // browser has that frame queued and calls back at once, where a frame asked for only
          // then waits for the browser to schedule it.
          QuenlaWindow.askFrame();
          wake(event.data);
        };
      }
      QuenlaWindow.channel.port2.postMessage(time);
    },
    askFrame: function() {
      if (QuenlaWindow.frameAsked) return;
      QuenlaWindow.frameAsked = true;
      requestAnimationFrame(QuenlaWindow.frame);
    },
    // A refresh's callback, which runs before the browser paints: the yield waiting for it
    // resumes after the paint. With none waiting (the run over, or in the stop box) it does
    // nothing, and no more are asked for until a yield needs one.
    frame: function(time) {
      QuenlaWindow.frameAsked = false;
      QuenlaWindow.endFrameWait(time);
    },
    endFrameWait: function(time) {
      if (QuenlaWindow.waitingSince === null) return;
      QuenlaWindow.frameWaitMs += performance.now() - QuenlaWindow.waitingSince;
      QuenlaWindow.waitingSince = null;
      QuenlaWindow.resumeInTask(time);
    },
    click: function(index) {
      // While the stop box is up, the window takes no input.
      if (QuenlaWindow.stopBoxUp) return;
      QuenlaWindow.queue.push(index);
      var wake = QuenlaWindow.wakeOnClick;
      QuenlaWindow.wakeOnClick = null;
      if (wake) wake(QuenlaWindow.queue.shift());
    },
    // The stop box, made once inside the host and bound once: OK closes it, and keeps the focus
    // while it is up (a press anywhere else in the page, which the box's backdrop takes, leaves
    // it there); Enter closes it wherever it is typed, Escape as the dialog does.
    stopBox: function() {
      if (QuenlaWindow.box) return QuenlaWindow.box;
      var made = QuenlaWindow.made;
      var box = QuenlaWindow.part(QuenlaWindow.host, '#stop-box', function() {
        return made('dialog', 'stop-box', '');
      });
      // The program's messages are French, whatever the page's language.
      box.lang = 'fr';
      box.setAttribute('aria-labelledby', 'stop-caption');
      box.setAttribute('aria-describedby', 'stop-message');
      var caption = QuenlaWindow.part(box, '#stop-caption', function() {
        return made('div', 'stop-caption', 'title-bar');
      });
      var body = QuenlaWindow.part(box, '.stop-body', function() {
        var bodyPart = made('div', '', 'stop-body');
        // The error icon: a red disc with a white cross.
        bodyPart.innerHTML =
            '<svg class="stop-icon" width="32" height="32" viewBox="0 0 32 32" aria-hidden="true">' +
            '<circle cx="16" cy="16" r="16" fill="#c80000"/><path d="M10 10 22 22M22 10 10 22" ' +
            'stroke="#fff" stroke-width="3" stroke-linecap="round"/></svg>';
        return bodyPart;
      });
      var message = QuenlaWindow.part(body, '#stop-message', function() {
        return made('p', 'stop-message', '');
      });
      var buttons = QuenlaWindow.part(box, '.stop-buttons', function() {
        return made('div', '', 'stop-buttons');
      });
      var ok = QuenlaWindow.part(buttons, '#stop-ok', function() {
        var button = made('button', 'stop-ok', '');
        button.type = 'button';
        button.textContent = 'OK';
        return button;
      });
      ok.addEventListener('click', function() { box.close(); });
      box.addEventListener('mousedown', function(event) {
        if (event.target !== ok) event.preventDefault();
      });
      box.addEventListener('keydown', function(event) {
        if (event.key === 'Enter' && event.target !== ok) {
          event.preventDefault();
          box.close();
        }
      });
      box.addEventListener('close', function() {
        var wake = QuenlaWindow.wakeOnBox;
        QuenlaWindow.wakeOnBox = null;
        QuenlaWindow.stopBoxUp = false;
        QuenlaWindow.notify('onStopBox', false);
        if (wake) wake();
      });
      QuenlaWindow.box = {dialog: box, caption: caption, message: message, ok: ok};
      return QuenlaWindow.box;
    },
  },

  // The window's caption and client area, built inside the host (taken as it is where the page
  // painted it already).
  quenla_window_frame__deps: ['$QuenlaWindow'],
  quenla_window_frame: function(caption, width, height) {
    var text = UTF8ToString(caption);
    QuenlaWindow.caption.textContent = text;
    document.title = text;
    var canvas = QuenlaWindow.canvas;
    // Sizing a canvas clears it: only when its size changes.
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    QuenlaWindow.clientArea.style.width = width + 'px';
    QuenlaWindow.clientArea.style.height = height + 'px';
    QuenlaWindow.context = canvas.getContext('2d', {alpha: false});
  },

  // The window's index-th button, made in the client area when the page has none there.
  quenla_window_button__deps: ['$QuenlaWindow'],
  quenla_window_button: function(index, left, top, right, bottom, caption) {
    var area = QuenlaWindow.clientArea;
    var button = QuenlaWindow.buttons()[index];
    if (!button) {
      button = QuenlaWindow.made('button', '', '');
      button.type = 'button';
      area.appendChild(button);
    }
    var text = UTF8ToString(caption);
    if (button.textContent !== text) button.textContent = text;
    button.style.left = left + 'px';
    button.style.top = top + 'px';
    button.style.width = (right - left) + 'px';
    button.style.height = (bottom - top) + 'px';
    // The first button has the focus, unless the user gave it to something else meanwhile.
    var active = document.activeElement;
    if (index === 0 && (!active || active === document.body)) QuenlaWindow.focusButton();
  },

  quenla_window_put_pixels__deps: ['$QuenlaWindow'],
  quenla_window_put_pixels: function(rgba, width, height, left, top, right, bottom) {
    // A view of the module's memory, made once: again only when the memory has grown (its
    // buffer is then a new one) or the pixels moved.
    var image = QuenlaWindow.imageData;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba ||
        image.width !== width || image.height !== height) {
      image = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      QuenlaWindow.imageData = image;
    }
    QuenlaWindow.context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  },

  quenla_window_yield__deps: ['$QuenlaWindow'],
  quenla_window_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      QuenlaWindow.wakeOnYield = wakeUp;
      if (document.hidden) {
        // A hidden tab has no display refresh: requestAnimationFrame would never call back.
        QuenlaWindow.resumeInTask(performance.now());
        return;
      }
      QuenlaWindow.waitingSince = performance.now();
      QuenlaWindow.askFrame();
    });
  },

  quenla_window_queued_click__deps: ['$QuenlaWindow'],
  quenla_window_queued_click: function() {
    return QuenlaWindow.queue.length ? QuenlaWindow.queue.shift() : -1;
  },

  quenla_window_wait_click__deps: ['$QuenlaWindow'],
  quenla_window_wait_click: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      QuenlaWindow.wakeOnClick = wakeUp;
      if (!QuenlaWindow.ready) {
        QuenlaWindow.ready = true;
        QuenlaWindow.notify('onWindowReady');
      }
    });
  },

  quenla_window_busy__deps: ['$QuenlaWindow'],
  quenla_window_busy: function() {
    QuenlaWindow.frameWaitMs = 0;
    QuenlaWindow.notify('onWindowBusy');
  },

  quenla_window_idle__deps: ['$QuenlaWindow'],
  quenla_window_idle: function(yields, awayMs, pictures) {
    QuenlaWindow.notify(
        'onWindowIdle',
        {yields: yields, yieldMs: awayMs, frameWaitMs: QuenlaWindow.frameWaitMs, frames: pictures});
  },

  quenla_window_stop_box__deps: ['$QuenlaWindow'],
  quenla_window_stop_box: function(caption, text) {
    var captionText = UTF8ToString(caption);
    var messageText = UTF8ToString(text);
    return Asyncify.handleSleep(function(wakeUp) {
      var box = QuenlaWindow.stopBox();
      box.caption.textContent = captionText;
      box.message.textContent = messageText;
      // Input that waited for the program reaches the window while the box is up: it is lost.
      QuenlaWindow.queue.length = 0;
      QuenlaWindow.stopBoxUp = true;
      QuenlaWindow.wakeOnBox = wakeUp;
      box.dialog.showModal();
      box.ok.focus();
      QuenlaWindow.notify('onStopBox', true);
    });
  },
});
