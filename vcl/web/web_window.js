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
    refreshed: true,     // a display refresh has come since the canvas last had pixels
    frameAsked: false,   // a requestAnimationFrame callback is pending
    lastFrame: 0,        // the time of the last refresh's callback
    frameInterval: Infinity,   // the shortest time between two refreshes seen during the run
    waitingForFrame: false,    // a yield waits for the refresh that is due
    channel: null,
    imageData: null,     // the client pixels in the module's memory, as the canvas takes them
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
    // A task of its own, at the back of the browser's queue (input and a due refresh come
    // first), without the clamping of nested timeouts.
    resumeInTask: function() {
      if (!QuenlaWindow.channel) {
        QuenlaWindow.channel = new MessageChannel();
        QuenlaWindow.channel.port1.onmessage = function() {
          var wake = QuenlaWindow.wakeOnYield;
          QuenlaWindow.wakeOnYield = null;
          if (wake) wake();
        };
      }
      QuenlaWindow.channel.port2.postMessage(null);
    },
    askFrame: function() {
      if (QuenlaWindow.frameAsked) return;
      QuenlaWindow.frameAsked = true;
      requestAnimationFrame(QuenlaWindow.frame);
    },
    // A refresh's callback, asked for at every yield and whenever the canvas is given pixels:
    // it runs as the browser paints (in a hidden tab, which has no refresh, once it shows again).
    frame: function(time) {
      QuenlaWindow.frameAsked = false;
      QuenlaWindow.refreshed = true;
      if (time > QuenlaWindow.lastFrame && QuenlaWindow.lastFrame > 0)
        QuenlaWindow.frameInterval = Math.min(QuenlaWindow.frameInterval, time - QuenlaWindow.lastFrame);
      QuenlaWindow.lastFrame = time;
      QuenlaWindow.endFrameWait();
    },
    endFrameWait: function() {
      if (!QuenlaWindow.waitingForFrame) return;
      QuenlaWindow.waitingForFrame = false;
      QuenlaWindow.resumeInTask();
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
      // A hidden tab has no display refresh: a yield waiting for one resumes at once.
      if (document.hidden) QuenlaWindow.endFrameWait();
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
    QuenlaWindow.refreshed = false;
    QuenlaWindow.askFrame();
  },

  quenla_window_refreshed__deps: ['$QuenlaWindow'],
  quenla_window_refreshed: function() { return QuenlaWindow.refreshed ? 1 : 0; },

  quenla_window_yield__deps: ['$QuenlaWindow'],
  quenla_window_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      QuenlaWindow.wakeOnYield = wakeUp;
      QuenlaWindow.askFrame();
      // Most yields resume in the next task, the browser painting between if a refresh is due
      // by then. Some browsers hold their refresh back while tasks keep coming: once a refresh
      // is due, the yield waits for its callback, which is then at hand, and resumes after it.
      var due = performance.now() - QuenlaWindow.lastFrame >= QuenlaWindow.frameInterval;
      if (due && !document.hidden) QuenlaWindow.waitingForFrame = true;
      else QuenlaWindow.resumeInTask();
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
    // The display's rate is measured again for each run: the window may have moved to another.
    QuenlaWindow.frameInterval = Infinity;
    QuenlaWindow.notify('onWindowBusy');
  },

  quenla_window_idle__deps: ['$QuenlaWindow'],
  quenla_window_idle: function(yields, awayMs, pictures, presents) {
    QuenlaWindow.notify(
        'onWindowIdle', {yields: yields, yieldMs: awayMs, frames: pictures, presents: presents});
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
