#!/usr/bin/python3
"""A stand-in for systemd-logind on the bus of DBUS_SYSTEM_BUS_ADDRESS, driven by JSON lines on stdin.

Commands (one JSON object a line); each is answered with one JSON line on stdout, {"ok": true} or
{"ok": false, "error": "..."}:
  {"op": "add", "session": {"id", "user", "uid", "display", "type", "class", "remote", "leader", "runtimePath"}}
  {"op": "activate", "id": "c1"}      ("" for no active session)
  {"op": "remove", "id": "c1"}
The first line out is {"ready": true}, once the name is owned. The stand-in ends when stdin closes.
"""
import json
import os
import sys

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = 'org.freedesktop.login1'
ROOT = '/org/freedesktop/login1'
SEAT_ID = 'seat0'
SEAT_PATH = ROOT + '/seat/' + SEAT_ID
NO_SESSION = ('', '/')

INTERFACES = Gio.DBusNodeInfo.new_for_xml('''
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSession"><arg name="session_id" type="s" direction="in"/><arg name="object_path" type="o" direction="out"/></method>
    <method name="GetSessionByPID"><arg name="pid" type="u" direction="in"/><arg name="object_path" type="o" direction="out"/></method>
    <method name="GetUser"><arg name="uid" type="u" direction="in"/><arg name="object_path" type="o" direction="out"/></method>
    <method name="GetSeat"><arg name="seat_id" type="s" direction="in"/><arg name="object_path" type="o" direction="out"/></method>
    <method name="ListSessions"><arg name="sessions" type="a(susso)" direction="out"/></method>
    <method name="ListUsers"><arg name="users" type="a(uso)" direction="out"/></method>
    <method name="ListSeats"><arg name="seats" type="a(so)" direction="out"/></method>
    <signal name="SessionNew"><arg name="session_id" type="s"/><arg name="object_path" type="o"/></signal>
    <signal name="SessionRemoved"><arg name="session_id" type="s"/><arg name="object_path" type="o"/></signal>
    <signal name="UserNew"><arg name="uid" type="u"/><arg name="object_path" type="o"/></signal>
    <signal name="UserRemoved"><arg name="uid" type="u"/><arg name="object_path" type="o"/></signal>
  </interface>
  <interface name="org.freedesktop.login1.Seat">
    <property name="Id" type="s" access="read"/>
    <property name="ActiveSession" type="(so)" access="read"/>
    <property name="CanGraphical" type="b" access="read"/>
    <property name="Sessions" type="a(so)" access="read"/>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <property name="Id" type="s" access="read"/>
    <property name="User" type="(uo)" access="read"/>
    <property name="Name" type="s" access="read"/>
    <property name="Seat" type="(so)" access="read"/>
    <property name="Display" type="s" access="read"/>
    <property name="Type" type="s" access="read"/>
    <property name="Class" type="s" access="read"/>
    <property name="Remote" type="b" access="read"/>
    <property name="Active" type="b" access="read"/>
    <property name="State" type="s" access="read"/>
    <property name="Leader" type="u" access="read"/>
    <property name="Service" type="s" access="read"/>
    <property name="TTY" type="s" access="read"/>
  </interface>
  <interface name="org.freedesktop.login1.User">
    <property name="UID" type="u" access="read"/>
    <property name="Name" type="s" access="read"/>
    <property name="RuntimePath" type="s" access="read"/>
    <property name="State" type="s" access="read"/>
    <property name="Sessions" type="a(so)" access="read"/>
    <property name="Display" type="(so)" access="read"/>
  </interface>
</node>''')
MANAGER, SEAT, SESSION, USER = (INTERFACES.lookup_interface('org.freedesktop.login1.' + name)
                                for name in ('Manager', 'Seat', 'Session', 'User'))


def escape_label(text):
    """An object path label as logind writes it: every character but [A-Za-z0-9] (and a leading digit) as _xx."""
    out = []
    for index, char in enumerate(text):
        if char.isascii() and (char.isalpha() or (char.isdigit() and index > 0)):
            out.append(char)
        else:
            out.append('_%02x' % ord(char))
    return ''.join(out) or '_'


def property_type(interface, name):
    return interface.lookup_property(name).signature


class DBusError(Exception):
    def __init__(self, name, message):
        super().__init__(message)
        self.name = name


class Logind:
    def __init__(self, connection):
        self.connection = connection
        self.sessions = {}  # id -> session dict (as given) plus 'path'
        self.users = {}     # uid -> {'name', 'runtimePath', 'path', 'registration'}
        self.active = ''
        self.registrations = {}
        self.register(ROOT, MANAGER, self.manager_call, None)
        self.register(SEAT_PATH, SEAT, None, self.seat_property)

    # --- objects ---------------------------------------------------------------------------------
    def register(self, path, interface, on_call, on_property):
        def method_call(connection, sender, path_, interface_name, method, parameters, invocation):
            try:
                signature, value = on_call(method, parameters.unpack())
                invocation.return_value(GLib.Variant(signature, value))
            except DBusError as error:
                invocation.return_dbus_error(error.name, str(error))

        def get_property(connection, sender, path_, interface_name, name):
            return GLib.Variant(property_type(interface, name), on_property(name))

        registration = self.connection.register_object(
            path, interface, method_call if on_call else None, get_property if on_property else None, None)
        self.registrations[path] = registration

    def unregister(self, path):
        self.connection.unregister_object(self.registrations.pop(path))

    def emit(self, path, interface, member, signature, value):
        self.connection.emit_signal(None, path, interface, member, GLib.Variant(signature, value))

    def properties_changed(self, path, interface, names, values):
        changed = {name: GLib.Variant(property_type(interface, name), values(name)) for name in names}
        self.emit(path, 'org.freedesktop.DBus.Properties', 'PropertiesChanged', '(sa{sv}as)',
                  (interface.name, changed, []))

    # --- the manager -----------------------------------------------------------------------------
    def manager_call(self, method, arguments):
        if method == 'GetSession':
            return '(o)', (self.session(arguments[0])['path'],)
        if method == 'GetSessionByPID':
            for session in self.sessions.values():
                if session['leader'] == arguments[0]:
                    return '(o)', (session['path'],)
            raise DBusError('org.freedesktop.login1.NoSessionForPID', 'PID %d does not belong to any session' % arguments[0])
        if method == 'GetUser':
            if arguments[0] not in self.users:
                raise DBusError('org.freedesktop.login1.NoSuchUser', 'No user %d known' % arguments[0])
            return '(o)', (self.users[arguments[0]]['path'],)
        if method == 'GetSeat':
            if arguments[0] != SEAT_ID:
                raise DBusError('org.freedesktop.login1.NoSuchSeat', 'No seat \'%s\' known' % arguments[0])
            return '(o)', (SEAT_PATH,)
        if method == 'ListSessions':
            return '(a(susso))', ([(s['id'], s['uid'], s['user'], SEAT_ID, s['path']) for s in self.sessions.values()],)
        if method == 'ListUsers':
            return '(a(uso))', ([(uid, u['name'], u['path']) for uid, u in self.users.items()],)
        return '(a(so))', ([(SEAT_ID, SEAT_PATH)],)

    def session(self, session_id):
        if session_id not in self.sessions:
            raise DBusError('org.freedesktop.login1.NoSuchSession', 'No session \'%s\' known' % session_id)
        return self.sessions[session_id]

    # --- properties ------------------------------------------------------------------------------
    def session_list(self, uid=None):
        return [(s['id'], s['path']) for s in self.sessions.values() if uid is None or s['uid'] == uid]

    def active_session(self):
        return (self.active, self.sessions[self.active]['path']) if self.active else NO_SESSION

    def seat_property(self, name):
        return {'Id': SEAT_ID, 'ActiveSession': self.active_session(), 'CanGraphical': True,
                'Sessions': self.session_list()}[name]

    def session_property(self, session, name):
        active = session['id'] == self.active
        user_path = self.users[session['uid']]['path']
        return {'Id': session['id'], 'User': (session['uid'], user_path), 'Name': session['user'],
                'Seat': (SEAT_ID, SEAT_PATH), 'Display': session['display'], 'Type': session['type'],
                'Class': session['class'], 'Remote': session['remote'], 'Active': active,
                'State': 'active' if active else 'online', 'Leader': session['leader'], 'Service': 'zarvo-test',
                'TTY': ''}[name]

    def user_property(self, uid, name):
        user = self.users[uid]
        mine = [s for s in self.sessions.values() if s['uid'] == uid]
        shown = next((s for s in mine if s['id'] == self.active), mine[0] if mine else None)
        return {'UID': uid, 'Name': user['name'], 'RuntimePath': user['runtimePath'],
                'State': 'active' if shown and shown['id'] == self.active else 'online',
                'Sessions': self.session_list(uid),
                'Display': (shown['id'], shown['path']) if shown else NO_SESSION}[name]

    # --- commands --------------------------------------------------------------------------------
    def add(self, given):
        session = {'id': str(given['id']), 'user': str(given['user']), 'uid': int(given['uid']),
                   'display': str(given.get('display', '')), 'type': str(given.get('type', 'x11')),
                   'class': str(given.get('class', 'user')), 'remote': bool(given.get('remote', False)),
                   'leader': int(given.get('leader', 0)), 'runtimePath': str(given['runtimePath'])}
        if session['id'] in self.sessions or not session['id']:
            raise ValueError('session id taken or empty: %r' % session['id'])
        session['path'] = ROOT + '/session/' + escape_label(session['id'])
        uid = session['uid']
        if uid not in self.users:
            path = ROOT + '/user/_%d' % uid
            self.users[uid] = {'name': session['user'], 'runtimePath': session['runtimePath'], 'path': path}
            self.register(path, USER, None, lambda name: self.user_property(uid, name))
            self.emit(ROOT, MANAGER.name, 'UserNew', '(uo)', (uid, path))
        self.sessions[session['id']] = session
        self.register(session['path'], SESSION, None, lambda name: self.session_property(session, name))
        self.emit(ROOT, MANAGER.name, 'SessionNew', '(so)', (session['id'], session['path']))

    def activate(self, session_id):
        if session_id:
            self.session(session_id)
        previous, self.active = self.active, session_id
        if previous == session_id:
            return
        for changed in (previous, session_id):
            if changed in self.sessions:
                session = self.sessions[changed]
                self.properties_changed(session['path'], SESSION, ('Active', 'State'),
                                        lambda name: self.session_property(session, name))
        self.properties_changed(SEAT_PATH, SEAT, ('ActiveSession',), self.seat_property)

    def remove(self, session_id):
        session = self.session(session_id)
        if session_id == self.active:
            self.activate('')
        del self.sessions[session_id]
        self.unregister(session['path'])
        self.emit(ROOT, MANAGER.name, 'SessionRemoved', '(so)', (session_id, session['path']))
        uid = session['uid']
        if not self.session_list(uid):
            path = self.users.pop(uid)['path']
            self.unregister(path)
            self.emit(ROOT, MANAGER.name, 'UserRemoved', '(uo)', (uid, path))

    def command(self, line):
        request = json.loads(line)
        operation = request.get('op')
        if operation == 'add':
            self.add(request['session'])
        elif operation == 'activate':
            self.activate(str(request['id']))
        elif operation == 'remove':
            self.remove(str(request['id']))
        else:
            raise ValueError('unknown op %r' % operation)


def answer(message):
    sys.stdout.write(json.dumps(message) + '\n')
    sys.stdout.flush()


def main():
    loop = GLib.MainLoop()
    connection = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
    logind = Logind(connection)
    pending = bytearray()

    def on_input(fd, condition):
        chunk = os.read(fd, 65536)
        if not chunk:
            loop.quit()
            return False
        pending.extend(chunk)
        while b'\n' in pending:
            line, _, rest = bytes(pending).partition(b'\n')
            pending[:] = rest
            try:
                logind.command(line.decode())
                answer({'ok': True})
            except (ValueError, KeyError, TypeError, DBusError) as error:
                answer({'ok': False, 'error': str(error)})
        return True

    def on_acquired(connection_, name):
        answer({'ready': True})
        GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)

    def on_lost(connection_, name):
        sys.stderr.write('logind stand-in: the name %s is not ours\n' % name)
        loop.quit()

    Gio.bus_own_name_on_connection(connection, BUS_NAME, Gio.BusNameOwnerFlags.NONE, on_acquired, on_lost)
    loop.run()


if __name__ == '__main__':
    main()
