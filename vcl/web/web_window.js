// The web backend's side in the browser (an Emscripten JS library): the window's elements, the
// presentation of its pixels, the yields to the browser, the input queue and the stop box.
//
// The window is the page's #form: #caption (its title bar), the canvas #client (its client
// area) and its buttons, in order; the stop box is the <dialog> #stop-box with #stop-caption,
// #stop-message and #stop-ok. The page hears of the program's state through Module's
// onWindowReady, onWindowBusy, onWindowIdle and onStopBox, when it defines them.
mergeInto(LibraryManager.library, {
  $QuenlaWindow: {
    buttons: [],
    queue: [],        // button indexes clicked while the program was busy, in order
    wakeOnClick: null,
    wakeOnYield: null,
    pendingFrame: null,  // ends a yield waiting for a refresh at once (the tab was hidden)
    frameWaitMs: 0,      // time yields spent waiting for a refresh's callback, since the click
    channel: null,
    stopBoxUp: false,
    ready: false,
    element: function(id) {
      var found = document.getElementById(id);
      if (!found) throw new Error('the page has no #' + id);
      return found;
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
          if (wake) wake(event.data);
        };
      }
      QuenlaWindow.channel.port2.postMessage(time);
    },
    click: function(index) {
      // While the stop box is up, the window takes no input.
      if (QuenlaWindow.stopBoxUp) return;
      QuenlaWindow.queue.push(index);
      var wake = QuenlaWindow.wakeOnClick;
      QuenlaWindow.wakeOnClick = null;
      if (wake) wake(QuenlaWindow.queue.shift());
    },
    bindButton: function(button, index) {
      button.addEventListener('click', function() { QuenlaWindow.click(index); });
      button.addEventListener('keydown', function(event) {
        // As the desktop button has it: Enter clicks only without modifiers, Space (on its
        // release) without Alt or the logo key; Escape does nothing.
        var withAlt = event.altKey || event.metaKey;
        var modified = withAlt || event.shiftKey || event.ctrlKey;
        if ((event.key === 'Enter' && modified) || (event.key === ' ' && withAlt) ||
            event.key === 'Escape')
          event.preventDefault();
      });
    },
  },

  quenla_window_frame__deps: ['$QuenlaWindow'],
  quenla_window_frame: function(caption, width, height) {
    var text = UTF8ToString(caption);
    QuenlaWindow.element('caption').textContent = text;
    document.title = text;
    var canvas = QuenlaWindow.element('client');
    canvas.width = width;
    canvas.height = height;
    QuenlaWindow.context = canvas.getContext('2d', {alpha: false});
    document.addEventListener('visibilitychange', function() {
      if (document.hidden && QuenlaWindow.pendingFrame) QuenlaWindow.pendingFrame();
    });
    // The window's button takes the focus whenever the page does.
    window.addEventListener('focus', function() {
      var active = document.activeElement;
      if ((!active || active === document.body) && QuenlaWindow.buttons[0])
        QuenlaWindow.buttons[0].focus();
    });
    QuenlaWindow.element('form').addEventListener('mousedown', function(event) {
      if (event.target === canvas || event.target.id === 'caption') {
        event.preventDefault();
        if (QuenlaWindow.buttons[0]) QuenlaWindow.buttons[0].focus();
      }
    });
  },

  quenla_window_button__deps: ['$QuenlaWindow'],
  quenla_window_button: function(index, left, top, right, bottom, caption) {
    var form = QuenlaWindow.element('form');
    var button = form.querySelectorAll('button')[index];
    if (!button) {
      button = document.createElement('button');
      form.appendChild(button);
    }
    button.textContent = UTF8ToString(caption);
    button.style.left = left + 'px';
    button.style.top = top + 'px';
    button.style.width = (right - left) + 'px';
    button.style.height = (bottom - top) + 'px';
    QuenlaWindow.buttons[index] = button;
    QuenlaWindow.bindButton(button, index);
    if (index === 0) button.focus();
  },

  quenla_window_put_pixels__deps: ['$QuenlaWindow'],
  quenla_window_put_pixels: function(rgba, width, height, left, top, right, bottom) {
    // A view of the module's memory, made anew each time: a grown memory has a new buffer.
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    QuenlaWindow.context.putImageData(new ImageData(pixels, width, height), 0, 0, left, top,
                                      right - left, bottom - top);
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
      var done = false;
      var asked = performance.now();
      var resume = function(time) {
        if (done) return;
        done = true;
        QuenlaWindow.frameWaitMs += performance.now() - asked;
        QuenlaWindow.pendingFrame = null;
        QuenlaWindow.resumeInTask(time);
      };
      QuenlaWindow.pendingFrame = function() { resume(performance.now()); };
      // The refresh's callback runs before the browser paints: the run resumes after it.
      requestAnimationFrame(resume);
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
    QuenlaWindow.notify('onWindowIdle', {yields: yields, yieldMs: awayMs,
                                         frameWaitMs: QuenlaWindow.frameWaitMs, frames: pictures});
  },

  quenla_window_stop_box__deps: ['$QuenlaWindow'],
  quenla_window_stop_box: function(caption, text) {
    var captionText = UTF8ToString(caption);
    var messageText = UTF8ToString(text);
    return Asyncify.handleSleep(function(wakeUp) {
      var box = QuenlaWindow.element('stop-box');
      var ok = QuenlaWindow.element('stop-ok');
      QuenlaWindow.element('stop-caption').textContent = captionText;
      QuenlaWindow.element('stop-message').textContent = messageText;
      // Input that waited for the program reaches the window while the box is up: it is lost.
      QuenlaWindow.queue.length = 0;
      QuenlaWindow.stopBoxUp = true;
      var closeOnOk = function() { box.close(); };
      // OK keeps the focus while the box is up: a press anywhere else in the page (which the
      // box's backdrop takes) leaves it there, and Enter closes the box wherever it is typed.
      var keepFocus = function(event) {
        if (event.target !== ok) event.preventDefault();
      };
      var enterCloses = function(event) {
        if (event.key === 'Enter' && event.target !== ok) {
          event.preventDefault();
          box.close();
        }
      };
      ok.addEventListener('click', closeOnOk);
      box.addEventListener('mousedown', keepFocus);
      box.addEventListener('keydown', enterCloses);
      box.addEventListener('close', function() {
        ok.removeEventListener('click', closeOnOk);
        box.removeEventListener('mousedown', keepFocus);
        box.removeEventListener('keydown', enterCloses);
        QuenlaWindow.stopBoxUp = false;
        QuenlaWindow.notify('onStopBox', false);
        wakeUp();
      }, {once: true});
      box.showModal();
      ok.focus();
      QuenlaWindow.notify('onStopBox', true);
    });
  },
});
